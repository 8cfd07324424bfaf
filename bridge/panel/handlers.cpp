#include "panel/handlers.h"

#include <Qt>
#include <algorithm>

#include "capture/avatar_selection.h"
#include "capture/prepare_avatar.h"
#include "state/bridge_state.h"
#include "state/studio_settings.h"

namespace orvinta::panel {
namespace {

// Only the fully checked state counts as on.
bool is_checked(int check_state) {
  return check_state == Qt::Checked;
}

}  // namespace

void on_part_change(long index) {
  state::bridge().part_index = index;
  state::settings::keep_body_part(index);
  capture::update_dialog();
}

void on_avatar_change(long index) {
  state::bridge().avatar_index = index;
  capture::update_dialog();
}

void on_facecap_change(int check_state) {
  state::bridge().do_facecap = is_checked(check_state);
  state::settings::keep_face_capture(state::bridge().do_facecap);
  capture::prepare_avatar();
}

void on_value_change(int value) {
  // A layout's slider or a script may go past the filter's range: beyond 1 it
  // overshoots and diverges, below 0 it runs away from the frames.
  state::bridge().sensitivity = std::clamp(value / 10.0, 0.0, 1.0);
  state::settings::keep_sensitivity(state::bridge().sensitivity);
}

void on_faceparts_change(int part_id, int check_state) {
  auto& strengths = state::bridge().strengths;
  if (part_id < 0 || part_id >= static_cast<int>(strengths.size())) return;
  strengths[part_id] = is_checked(check_state) ? 1 : 0;
  state::settings::keep_face_part(part_id, strengths[part_id] != 0);
}

void on_mode_change(bool preview) {
  state::bridge().preview_mode = preview;
  state::settings::keep_capture_mode(preview);
}

}  // namespace orvinta::panel
