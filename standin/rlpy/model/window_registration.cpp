#include "window_registration.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>
#include <cstdlib>

namespace orvinta::standin {

namespace {

// The window a host registered, if any.
QPointer<QMainWindow>& registered_window() {
  static QPointer<QMainWindow> window;
  return window;
}

std::function<void(QDockWidget*)>& dock_shown_hook() {
  static std::function<void(QDockWidget*)> hook;
  return hook;
}

// RLPy's own window, made when first needed with none registered. Kept for the
// whole process, also while a host's window is registered, so it is neither
// made twice nor lost. Never destroyed, like the window it points to.
QPointer<QMainWindow>& own_window() {
  static auto* window = new QPointer<QMainWindow>;
  return *window;
}

bool has_display() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

}  // namespace

void ensure_application() {
  if (QCoreApplication::instance()) return;
  if (!has_display()) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt keeps references to argc and argv for the application's whole life.
  static int argc = 1;
  static char name[] = "RLPy";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives until the process ends
}

void set_dock_shown_hook(std::function<void(QDockWidget*)> hook) {
  dock_shown_hook() = std::move(hook);
}

void notify_dock_shown(QDockWidget* dock) {
  if (dock_shown_hook()) dock_shown_hook()(dock);
}

void set_main_window(QMainWindow* window) {
  registered_window() = window;
}

QMainWindow* main_window() {
  if (QMainWindow* registered = registered_window()) return registered;
  QPointer<QMainWindow>& window = own_window();
  if (!window) {
    ensure_application();
    window = new QMainWindow;
    window->setObjectName("rlpy_main_window");
    window->setWindowTitle("RLPy stand-in host");
  }
  return window;
}

}  // namespace orvinta::standin
