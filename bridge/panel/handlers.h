// Handlers of the panel's selection and tuning controls: each stores the new
// value in the bridge state, keeps it for the next host session and, where
// the set-up changes, selects or prepares the avatar again.
#pragma once

namespace orvinta::panel {

void on_part_change(long index);
void on_avatar_change(long index);
void on_facecap_change(int check_state);
void on_value_change(int value);
void on_faceparts_change(int part_id, int check_state);
// The preview button turned on (true) or off: the mode the next capture takes.
void on_mode_change(bool preview);

}  // namespace orvinta::panel
