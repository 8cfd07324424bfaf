// Starting and stopping capture through the host's mocap manager.
#pragma once

#include "core/take_tally.h"
#include "stream/link.h"

namespace orvinta::capture {

// The start button: starts preview or record capture, or stops a running one.
// Without a live link it only asks the user to connect; over a set-up that
// did not finish it sets up again first, and starts only if that finished.
void toggle_capture();

// Ends a capture and unlocks the set-up controls; a recording's take ends
// with its report, `why` saying what ended it.
void stop_mocap(core::TakeEnd why = core::TakeEnd::Stop);

// Starts a preview, whatever mode the panel's buttons show: the one a lost
// link ended.
void resume_preview();

// The host deleted the avatar the devices drive: a capture of it ends (a
// take whole, with what it holds), the devices go, and no frame drives it.
void let_go_of_deleted_avatar();

// How the capture follows the link: a lost link ends the capture; a preview
// starts again once the retries bring the link back, a recording never does.
stream::LinkFollower& link_follower();

// The data notification: the frames, then an avatar the host deleted is let go.
void on_data_received();

}  // namespace orvinta::capture
