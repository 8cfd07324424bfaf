// The host's main window, plug-in menu and dock windows (RLPy.RUi).
#include "host/host_ui.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>

#include "host/python_calls.h"

namespace orvinta::host {

void DockWindow::SetWindowTitle(const std::string& title) const {
  call("SetWindowTitle", title);
}
QDockWidget* DockWindow::GetWindow() const {
  // Never returns null: an answer that is no usable address, or an object of another Qt class,
  // throws a TypeError. The pointer carries no ownership.
  return window_at<QDockWidget>(call("GetWindow"), "dock window");
}
void DockWindow::Show() const {
  call("Show");
}
void DockWindow::Close() const {
  call("Close");
}

QMainWindow* GetMainWindow() {
  return window_at<QMainWindow>(rlpy_attr("RUi").attr("GetMainWindow")(), "main window");
}

QMenu* AddMenu(const std::string& title, const Enumerator& menu) {
  return window_at<QMenu>(rlpy_attr("RUi").attr("AddMenu")(title, menu.value()), "menu");
}

DockWindow CreateRDockWidget() {
  // An error raised by the host leaves from here, before create_dialog has replaced the panel it
  // still holds.
  return DockWindow(rlpy_attr("RUi").attr("CreateRDockWidget")());
}

}  // namespace orvinta::host
