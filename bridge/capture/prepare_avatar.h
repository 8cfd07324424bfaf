// Sets up the host's mocap devices for the chosen avatar, from nothing.
#pragma once

namespace orvinta::capture {

// Removes every device, adds and configures the body device, and the face
// device while face capture is on.
void prepare_avatar();

// The preparation's host calls alone, from call 1.
void prepare_devices();

}  // namespace orvinta::capture
