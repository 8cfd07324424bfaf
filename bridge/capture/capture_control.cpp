#include "capture/capture_control.h"

#include <QAbstractButton>
#include <QWidget>

#include "panel/log_view.h"
#include "panel/panel_widgets.h"
#include "state/bridge_state.h"

namespace orvinta::capture {
namespace {

// The controls that would change the avatar set-up, locked during capture.
constexpr const char* kLockedControls[] = {
    "qtFacecapBtn", "qtAvatarPartComboBox", "qtAvatarsComboBox", "qtPreviewRdo", "qtRecordRdo",
};

void set_locked_controls_enabled(bool enabled) {
  for (const char* name : kLockedControls)
    if (auto* control = panel::find_widget<QWidget>(name)) control->setEnabled(enabled);
}

void set_start_button_text(const char* text) {
  if (auto* button = panel::find_widget<QAbstractButton>("qtStartBtn"))
    button->setText(QString::fromLatin1(text));
}

void start_mocap(bool preview_mode) {
  auto& st = state();
  st.do_mocap = true;
  set_locked_controls_enabled(false);
  if (preview_mode) {
    panel::show_log("Start mocaping(Preview)...");
    st.mocap_manager.Start(host::Enumerator("EMocapState_Preview"));
  } else {
    panel::show_log("Start mocaping(Record)...");
    st.mocap_manager.Start(host::Enumerator("EMocapState_Record"));
  }
  set_start_button_text("Cancel");
}

}  // namespace

void show_capture_running() {
  set_locked_controls_enabled(false);
  set_start_button_text("Cancel");
}

void trigger_mocap() {
  if (!state().connected) {
    panel::show_log("Please connect first");
    return;
  }
  const auto* preview_button = panel::find_widget<QAbstractButton>("qtPreviewRdo");
  const bool preview_mode = preview_button && preview_button->isChecked();
  if (!state().do_mocap)
    start_mocap(preview_mode);
  else
    stop_mocap();
}

void stop_mocap() {
  auto& st = state();
  st.do_mocap = false;
  set_locked_controls_enabled(true);
  st.mocap_manager.Stop();
  panel::show_log("End mocaping...");
  set_start_button_text("Start");
}

}  // namespace orvinta::capture
