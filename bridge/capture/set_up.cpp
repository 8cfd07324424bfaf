#include "capture/set_up.h"

#include <exception>
#include <string>
#include <utility>

#include "capture/avatar_selection.h"
#include "capture/capture_control.h"
#include "capture/host_refusal.h"
#include "capture/prepare_avatar.h"
#include "state/bridge_state.h"
#include "state/panel_view.h"

namespace orvinta::capture {
namespace {

enum class Stage { Selection, Preparation };

// Who hears of a failure: the user who changed the set-up, or Start.
enum class Told { NothingDriven, StartRefused };

std::string avatar_named(const state::SetUpRecord& record) {
  return record.avatar_name ? *record.avatar_name : "the chosen avatar";
}

void tell(Told told) {
  const auto& record = state::bridge().set_up;
  if (told == Told::StartRefused)
    state::show_log("No device is set up for " + avatar_named(record) + ": " + record.reason);
  else
    state::show_log("No avatar is driven: " + record.reason + "; Start tries the set-up again");
}

// A capture must not go on over devices bound to no avatar. A refused Stop
// is in the log already; the set-up's error is the one that goes on.
void end_capture_over_failed_set_up() noexcept {
  if (!state::bridge().do_mocap) return;
  try {
    stop_mocap(core::TakeEnd::RefusedCall);
  } catch (...) {
  }
}

void run_selection() {
  auto& record = state::bridge().set_up;
  record.avatar_read = false;
  record.avatar_name.reset();
  record.finished = select_avatar();
  if (!record.finished) record.reason = "the scene has no avatar";
}

// The face profile and expressions read by a selection that stopped
// belong to another avatar: only a selection finishes that set-up.
void run_preparation() {
  auto& record = state::bridge().set_up;
  prepare_devices();
  record.finished = record.avatar_read;
}

void run(Stage stage, Told told) {
  auto& record = state::bridge().set_up;
  const state::SetUpRecord earlier = record;
  record.finished = false;
  record.failed = false;
  record.reason.clear();
  try {
    if (stage == Stage::Selection)
      run_selection();
    else
      run_preparation();
  } catch (const std::exception& error) {
    record.failed = true;
    record.reason = failure_reason(error);
    tell(told);
    end_capture_over_failed_set_up();
    throw;
  }
  // A preparation after a stopped selection leaves that selection's reason.
  if (stage == Stage::Preparation && !earlier.avatar_read) {
    record.failed = earlier.failed;
    record.reason = earlier.reason;
  }
}

}  // namespace

void set_up_selection() {
  run(Stage::Selection, Told::NothingDriven);
}

void set_up_preparation() {
  run(Stage::Preparation, Told::NothingDriven);
}

void forget_set_up(std::string reason) {
  auto& record = state::bridge().set_up;
  record = state::SetUpRecord{};
  record.reason = std::move(reason);
}

bool ready_to_capture() {
  const auto& record = state::bridge().set_up;
  if (!record.finished && record.failed)
    run(record.avatar_read ? Stage::Preparation : Stage::Selection, Told::StartRefused);
  if (record.finished) return true;
  state::show_log("No avatar to capture: open the panel again to choose one");
  return false;
}

}  // namespace orvinta::capture
