#include "capture/capture_control.h"

#include "state/bridge_state.h"
#include "state/panel_view.h"

namespace orvinta::capture {
namespace {

// The panel locks the set-up controls and labels the start button from
// `do_mocap`; each is drawn at its own step of a start or a stop.
void start_mocap(bool preview_mode) {
  auto& st = state();
  st.do_mocap = true;
  st.capture_previews = preview_mode;
  st.link.recording_ended = false;
  view::show(view::Shown::CaptureLock);
  if (preview_mode) {
    view::show_log("Start mocaping(Preview)...");
    st.mocap_manager.Start(host::Enumerator("EMocapState_Preview"));
  } else {
    view::show_log("Start mocaping(Record)...");
    st.mocap_manager.Start(host::Enumerator("EMocapState_Record"));
  }
  view::show(view::Shown::StartButton);
}

}  // namespace

void trigger_mocap() {
  if (!state().connected) {
    view::show_log("Please connect first");
    return;
  }
  const bool preview_mode = view::preview_chosen();
  if (!state().do_mocap)
    start_mocap(preview_mode);
  else
    stop_mocap();
}

void stop_mocap() {
  auto& st = state();
  st.do_mocap = false;
  view::show(view::Shown::CaptureLock);
  st.mocap_manager.Stop();
  view::show_log("End mocaping...");
  view::show(view::Shown::StartButton);
}

void resume_preview() {
  start_mocap(true);
  view::show(view::Shown::CaptureMode);
}

}  // namespace orvinta::capture
