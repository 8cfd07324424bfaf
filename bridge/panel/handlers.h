// Handlers of the panel's selection and tuning controls: each stores the new
// value in the bridge state and, where the set-up changes, selects or prepares
// the avatar again.
#pragma once

namespace orvinta::panel {

void on_part_change(long index);
void on_avatar_change(long index);
void on_facecap_change(int check_state);
void on_value_change(int value);
void on_faceparts_change(int part_id, int check_state);

}  // namespace orvinta::panel
