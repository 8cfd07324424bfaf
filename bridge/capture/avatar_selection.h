// Makes one avatar of the scene the target of capture.
#pragma once

namespace orvinta::capture {

// Clears the log, takes the avatar at avatar_index, reads its face profile,
// resets the per-avatar smoothing state and prepares the devices.
void update_dialog();

}  // namespace orvinta::capture
