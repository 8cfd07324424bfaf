// The panel as the layers below it see it. They change the bridge state and
// ask the panel to show it; they never touch a widget. Every build of the
// panel makes a new one (panel/panel.h), kept in the bridge state as
// `panel`; before the first build nothing is shown, no field is read and log
// entries are dropped, as with a layout that lacks the log view.
#pragma once

#include <optional>
#include <string>

#include "host/host_ui.h"

class QWidget;
class QDockWidget;

namespace orvinta::state {

// The parts of the panel that a lower layer asks to be drawn again.
enum class Shown {
  LinkButton,     // the connect button's text, from `connected` and a reconnection
  CaptureLock,    // the set-up controls locked while `do_mocap` is true
  StartButton,    // the start button's text, from `do_mocap`
  CaptureMode,    // the mode buttons, from the running capture's mode
  RecentServers,  // the server field's completer, from the addresses kept
};

class PanelView {
 public:
  virtual ~PanelView() = default;

  virtual void append_log(const std::string& message) = 0;
  virtual void clear_log() = 0;
  virtual void show(Shown part) = 0;
  virtual std::optional<std::string> server_field_text() const = 0;
  virtual bool preview_chosen() const = 0;

  // What the Python view `ui` names: "window", "widget" (null until the
  // layout was loaded) and "dialog" (null until the host gave its dock).
  virtual const host::DockWindow& window() const = 0;
  virtual QWidget* root() const = 0;
  virtual QDockWidget* dock() const = 0;
};

// The current panel's side of each, or nothing without a panel.

// Appends `message` unchanged as one log entry.
void show_log(const std::string& message);
void clear_log();

// Draws `part` from the bridge state, where the panel has its control; a
// panel without it (or none at all) draws nothing.
void show(Shown part);

// The server field's text, or nothing without a field.
std::optional<std::string> server_field_text();
// Whether the preview mode is chosen; false without its button.
bool preview_chosen();

}  // namespace orvinta::state
