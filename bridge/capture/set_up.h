// The set-up of the devices for the chosen avatar, as one step: it either
// finishes, and the devices drive the avatar, or the panel says why no
// avatar is driven. Its host calls keep no guard and roll nothing back.
#pragma once

#include <string>

namespace orvinta::capture {

// The selection's set-up (the log is not cleared here): the avatar, its face
// and the devices. A failure is said, ends a capture it would leave running
// over half a set-up, and goes on to the caller.
void set_up_selection();

// The preparation's set-up. It finishes the set-up only after a selection
// that read the avatar through.
void set_up_preparation();

// The avatar is gone with nothing to set up again: no avatar is driven.
void forget_set_up(std::string reason);

// Start's check, at a live link: whether the devices drive an avatar. A
// set-up that an error stopped runs again first; when it fails again, Start
// is refused with the reason and the error goes on to the caller.
bool ready_to_capture();

}  // namespace orvinta::capture
