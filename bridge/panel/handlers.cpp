#include "panel/handlers.h"

#include <Qt>
#include <algorithm>

#include "capture/avatar_selection.h"
#include "capture/prepare_avatar.h"
#include "host/host_object.h"
#include "host/host_scene.h"
#include "state/bridge_state.h"
#include "state/panel_view.h"

namespace orvinta::panel {
namespace {

// Only the fully checked state counts as on.
bool is_checked(int check_state) {
  return check_state == Qt::Checked;
}

// A selection the host refused before it took another avatar (its scene's
// list, say) changes nothing: the choice in effect stays, and the boxes show
// it again.
template <class Store>
void run_selection(Store store) {
  auto& st = state();
  const auto avatar_index = st.avatar_index;
  const auto part_index = st.part_index;
  const host::Avatar avatar = st.mocap_avatar;
  store(st);
  try {
    capture::update_dialog();
  } catch (host::HostError&) {
    const bool kept =
        avatar.is_none() ? st.mocap_avatar.is_none() : st.mocap_avatar.same_as(avatar);
    if (kept) {
      st.avatar_index = avatar_index;
      st.part_index = part_index;
      view::show(view::Shown::Selection);
    }
    throw;
  }
}

}  // namespace

void on_part_change(long index) {
  run_selection([index](BridgeState& st) { st.part_index = index; });
}

void on_avatar_change(long index) {
  run_selection([index](BridgeState& st) { st.avatar_index = index; });
}

void on_facecap_change(int check_state) {
  state().do_facecap = is_checked(check_state);
  capture::prepare_avatar();
}

void on_value_change(int value) {
  // A layout's slider or a script may go past the filter's range: beyond 1 it
  // overshoots and diverges, below 0 it runs away from the frames.
  state().sensitivity = std::clamp(value / 10.0, 0.0, 1.0);
}

void on_faceparts_change(int part_id, int check_state) {
  auto& strengths = state().strengths;
  if (part_id < 0 || part_id >= static_cast<int>(strengths.size())) return;
  strengths[part_id] = is_checked(check_state) ? 1 : 0;
}

}  // namespace orvinta::panel
