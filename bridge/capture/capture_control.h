// Starting and stopping capture through the host's mocap manager.
#pragma once

namespace orvinta::capture {

// The start button: starts preview or record capture, or stops a running one.
// Without a live link it only asks the user to connect.
void trigger_mocap();

// Ends a capture and unlocks the set-up controls.
void stop_mocap();

// Starts a preview, whatever mode the panel's buttons show: the one a lost
// link ended.
void resume_preview();

}  // namespace orvinta::capture
