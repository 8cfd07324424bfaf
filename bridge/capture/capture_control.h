// Starting and stopping capture through the host's mocap manager.
#pragma once

namespace orvinta::capture {

// The start button: starts preview or record capture, or stops a running one.
// Without a live link it only asks the user to connect.
void trigger_mocap();

// Ends a capture and unlocks the set-up controls.
void stop_mocap();

// The link's status notification: the link's part, then a capture that lost
// its link ends.
void on_status_changed(bool is_connected);

}  // namespace orvinta::capture
