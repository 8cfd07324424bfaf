// What the capture does as the link turns: a lost link ends the capture; a
// preview starts again once the link is back, a recording never does.
#pragma once

namespace orvinta::capture {

// The link's status notification: the link's part, then a capture that lost
// its link ends, then a lost link is tried again and a preview it ended resumes.
void on_status_changed(bool is_connected);

}  // namespace orvinta::capture
