#include "capture/link_turns.h"

#include "capture/capture_control.h"
#include "state/bridge_state.h"
#include "state/panel_view.h"
#include "stream/link.h"

namespace orvinta::capture {
namespace {

// A loss the user did not ask for: a preview is taken up again, a
// recording's take stays as it ended.
void note_capture_lost(bool was_preview) {
  auto& link = state().link;
  if (was_preview) {
    link.resume_preview = true;
    return;
  }
  link.recording_ended = true;
  view::show_log("Recording ended with the link");
}

}  // namespace

void on_status_changed(bool is_connected) {
  auto& st = state();
  const auto change = stream::update_link_status(is_connected);
  if (change != stream::LinkChange::Up && st.do_mocap) {
    const bool was_preview = st.capture_previews;
    const bool lost = change == stream::LinkChange::Lost;
    if (lost) st.take.count_link_loss();
    try {
      stop_mocap(lost ? stream::TakeEnd::LinkLost : stream::TakeEnd::Disconnect);
    } catch (...) {
      // The host refused to stop: its error goes on to the caller, and the
      // link is still tried again.
      stream::follow_link_change(change);
      throw;
    }
    if (lost) note_capture_lost(was_preview);
  }
  stream::follow_link_change(change);
  if (change == stream::LinkChange::Up && st.link.resume_preview && !st.do_mocap) {
    st.link.resume_preview = false;
    resume_preview();
  }
}

}  // namespace orvinta::capture
