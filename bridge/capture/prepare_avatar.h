// Sets up the host's mocap devices for the chosen avatar, from nothing.
#pragma once

namespace orvinta::capture {

// Removes every device, adds and configures the body device, and the face
// device while face capture is on.
void prepare_avatar();

}  // namespace orvinta::capture
