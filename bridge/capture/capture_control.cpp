#include "capture/capture_control.h"

#include <QAbstractButton>
#include <QWidget>

#include "state/bridge_state.h"
#include "state/panel_view.h"
#include "stream/link.h"

namespace orvinta::capture {
namespace {

void set_locked_controls_enabled(bool enabled) {
  for (const char* name : widget_name::locked_during_capture)
    if (auto* control = view::find_widget<QWidget>(name)) control->setEnabled(enabled);
}

void set_start_button_text(const char* text) {
  if (auto* button = view::find_widget<QAbstractButton>(widget_name::start_button))
    button->setText(QString::fromLatin1(text));
}

void start_mocap(bool preview_mode) {
  auto& st = state();
  st.do_mocap = true;
  st.capture_previews = preview_mode;
  set_locked_controls_enabled(false);
  if (preview_mode) {
    view::show_log("Start mocaping(Preview)...");
    st.mocap_manager.Start(host::Enumerator("EMocapState_Preview"));
  } else {
    view::show_log("Start mocaping(Record)...");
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
    view::show_log("Please connect first");
    return;
  }
  const auto* preview_button = view::find_widget<QAbstractButton>(widget_name::preview_button);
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
  view::show_log("End mocaping...");
  set_start_button_text("Start");
}

void on_status_changed(bool is_connected) {
  if (stream::update_link_status(is_connected) == stream::LinkChange::Down && state().do_mocap)
    stop_mocap();
}

}  // namespace orvinta::capture
