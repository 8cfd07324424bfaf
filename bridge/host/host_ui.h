// The host's main window, plug-in menu and dock windows (RLPy.RUi).
#pragma once

#include <string>

#include "host/host_object.h"

class QMainWindow;
class QMenu;
class QDockWidget;

namespace orvinta::host {

class DockWindow : public HostObject {
 public:
  using HostObject::HostObject;
  void SetWindowTitle(const std::string& title) const;
  QDockWidget* GetWindow() const;
  void Show() const;
  void Close() const;
};

QMainWindow* GetMainWindow();
QMenu* AddMenu(const std::string& title, const Enumerator& menu);
DockWindow CreateRDockWidget();

}  // namespace orvinta::host
