// The host's main window as RLPy hands it out, and the hook the host window
// uses to follow the docks a plug-in shows.
#pragma once

#include <functional>

class QDockWidget;
class QMainWindow;

namespace orvinta::standin {

// The host application registers its main window before the plug-in loads;
// without one, RLPy makes a plain main window of its own on first use.
void set_main_window(QMainWindow* window);
QMainWindow* main_window();
// Runs each time RIDockWidget.Show shows a dock window (null: none).
void set_dock_shown_hook(std::function<void(QDockWidget*)> hook);
void notify_dock_shown(QDockWidget* dock);
// Makes the QApplication when the process has none (RLPy imported from a plain
// interpreter); offscreen when there is no display to show it on.
void ensure_application();

}  // namespace orvinta::standin
