#include "capture/capture_control.h"

#include <utility>

#include "capture/host_refusal.h"
#include "capture/set_up.h"
#include "core/link_life.h"
#include "host/host_scene.h"
#include "state/bridge_state.h"
#include "state/panel_view.h"
#include "stream/data_received.h"

namespace orvinta::capture {
namespace {

// The plug-in follows the host only once the host took the call: a refused
// Start leaves the panel and the bridge state as they were. The panel locks
// the set-up controls and labels the start button from `do_mocap`.
void start_mocap(bool preview_mode) {
  auto& st = state::bridge();
  refusable("Start", [&] {
    st.mocap_manager.Start(
        host::Enumerator(preview_mode ? "EMocapState_Preview" : "EMocapState_Record"));
  });
  st.do_mocap = true;
  st.capture_previews = preview_mode;
  st.recording_ended = false;
  // A capture that starts takes the last take's report off the status line.
  st.take_on_show = false;
  if (!preview_mode) st.take.begin(core::link_clock());
  state::show(state::Shown::CaptureLock);
  state::show_log(preview_mode ? "Start mocaping(Preview)..." : "Start mocaping(Record)...");
  state::show(state::Shown::StartButton);
}

// A recording's report comes after the capture's own lines.
void report_take(core::TakeEnd why) {
  auto& st = state::bridge();
  auto report = st.take.finish(core::link_clock(), why);
  if (!report) return;
  st.last_take = std::move(report);
  st.take_on_show = true;
  state::show_log(core::take_report_text(*st.last_take));
}

}  // namespace

void toggle_capture() {
  if (!state::bridge().connected) {
    state::show_log("Please connect first");
    return;
  }
  const bool preview_mode = state::preview_chosen();
  if (state::bridge().do_mocap) {
    stop_mocap();
    return;
  }
  if (ready_to_capture()) start_mocap(preview_mode);
}

// A refused Stop leaves the capture running, as the host still runs it, and
// its take still counting.
void stop_mocap(core::TakeEnd why) {
  auto& st = state::bridge();
  refusable("Stop", [&] { st.mocap_manager.Stop(); });
  st.do_mocap = false;
  state::show(state::Shown::CaptureLock);
  state::show_log("End mocaping...");
  state::show(state::Shown::StartButton);
  report_take(why);
}

void resume_preview() {
  // As the start button would: an avatar lost meanwhile gets no empty preview.
  if (!ready_to_capture()) return;
  start_mocap(true);
  state::show(state::Shown::CaptureMode);
}

namespace {

// A loss the user did not ask for: a preview is taken up again once the
// retries bring the link back, a recording's take stays as it ended.
class CaptureFollowsLink final : public stream::LinkFollower {
 public:
  void link_down(bool lost) override {
    auto& st = state::bridge();
    if (!st.do_mocap) return;
    const bool was_preview = st.capture_previews;
    if (lost) st.take.count_link_loss();
    stop_mocap(lost ? core::TakeEnd::LinkLost : core::TakeEnd::Disconnect);
    if (!lost) return;
    if (was_preview) {
      st.resume_preview = true;
      return;
    }
    st.recording_ended = true;
    state::show_log("Recording ended with the link");
  }

  void link_up(bool retried) override {
    auto& st = state::bridge();
    const bool resume = retried && st.resume_preview && !st.do_mocap;
    st.resume_preview = false;
    if (!resume) return;
    resume_preview();
    if (st.do_mocap) state::show_log("Preview resumed: the link is back");
  }
};

}  // namespace

stream::LinkFollower& link_follower() {
  static CaptureFollowsLink follower;
  return follower;
}

void on_data_received() {
  // A frame the host refused may mean the avatar is gone.
  if (stream::apply_received_item() && !state::bridge().mocap_avatar.is_none() &&
      !host::scene_holds(state::bridge().mocap_avatar))
    let_go_of_deleted_avatar();
}

void let_go_of_deleted_avatar() {
  auto& st = state::bridge();
  state::show_log(
      "The avatar was deleted from the scene: it is no longer driven; open the panel again to "
      "choose another");
  if (st.do_mocap) stop_mocap(core::TakeEnd::AvatarDeleted);
  refusable("RemoveAllDevices", [&] { st.mocap_manager.RemoveAllDevices(); });
  st.mocap_avatar = {};
  st.body_device = {};
  st.facial_device = {};
  forget_set_up("the avatar was deleted from the scene");
}

}  // namespace orvinta::capture
