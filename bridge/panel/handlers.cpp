/*
 * Stores what the user sets in the bridge state, the only thing these handlers share. A new part
 * or avatar then selects the avatar again and the face switch prepares it again, while sensitivity
 * and strengths are stored and nothing more.
 */
#include "panel/handlers.h"

#include <Qt>

#include "capture/avatar_selection.h"
#include "capture/prepare_avatar.h"
#include "state/bridge_state.h"

namespace orvinta::panel {
namespace {

// Only the fully checked state counts as on.
bool is_checked(int check_state) {
  return check_state == Qt::Checked;
}

}  // namespace

void on_part_change(long index) {
  state().part_index = index;
  capture::update_dialog();
}

void on_avatar_change(long index) {
  state().avatar_index = index;
  capture::update_dialog();
}

void on_facecap_change(int check_state) {
  state().do_facecap = is_checked(check_state);
  capture::prepare_avatar();
}

void on_value_change(int value) {
  // The slider counts in tenths: position 15 is stored as 1.5.
  state().sensitivity = value / 10.0;
}

void on_faceparts_change(int part_id, int check_state) {
  auto& strengths = state().strengths;
  if (part_id < 0 || part_id >= static_cast<int>(strengths.size())) return;
  strengths[part_id] = is_checked(check_state) ? 1 : 0;
}

}  // namespace orvinta::panel
