// Finds the plug-in's widgets by object name in the host window. A rebuilt
// panel's old dock lingers, hidden, until its deletion runs, so the visible
// one wins.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QWidget>

namespace orvinta::standin::app {

template <class Widget>
Widget* find_panel_widget(QMainWindow& window, const QString& object_name) {
  Widget* fallback = nullptr;
  for (Widget* widget : window.findChildren<Widget*>(object_name)) {
    if (widget->isVisible()) return widget;
    fallback = widget;
  }
  return fallback;
}

}  // namespace orvinta::standin::app
