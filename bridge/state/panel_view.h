// The panel as the layers below it see it. They change the bridge state and
// ask the panel to show it; they never touch a widget. The panel installs its
// side when it builds; before that nothing is shown, no field is read and log
// entries are dropped, as with a layout that lacks the log view.
#pragma once

#include <QWidget>
#include <optional>
#include <string>

namespace orvinta::view {

// The parts of the panel that a lower layer asks to be drawn again.
enum class Shown {
  LinkButton,   // the connect button's text, from `connected` and a reconnection
  CaptureLock,  // the set-up controls locked while `do_mocap` is true
  StartButton,  // the start button's text, from `do_mocap`
  CaptureMode,  // the mode buttons, from the running capture's mode
};

// The panel's side; every member is set by every build of the panel.
struct PanelHooks {
  void (*append_log)(const std::string& message) = nullptr;
  void (*clear_log)() = nullptr;
  void (*show)(Shown part) = nullptr;
  std::optional<std::string> (*server_text)() = nullptr;
  bool (*preview_chosen)() = nullptr;
};
void set_panel_hooks(PanelHooks hooks);

// Appends `message` unchanged as one log entry.
void show_log(const std::string& message);
void clear_log();

// Draws `part` from the bridge state, where the panel has its control; a
// panel without it (or none at all) draws nothing.
void show(Shown part);

// The server field's text, or nothing without a field.
std::optional<std::string> server_text();
// Whether the preview mode is chosen; false without its button.
bool preview_chosen();

// The root of the current panel, or null before a panel was built.
QWidget* panel_root();

}  // namespace orvinta::view
