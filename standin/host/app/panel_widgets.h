// Finds the plug-in's widgets by object name in the host window. A rebuilt
// panel's old dock lingers, hidden, until its deletion runs, so the visible
// one wins.
#pragma once

#include <QMainWindow>
#include <QString>
#include <QWidget>

#include "script_runner.h"

namespace orvinta::standin::host {

template <class Widget>
Widget* find_panel_widget(QMainWindow& window, const QString& object_name) {
  Widget* fallback = nullptr;
  for (Widget* widget : window.findChildren<Widget*>(object_name)) {
    if (widget->isVisible()) return widget;
    fallback = widget;
  }
  return fallback;
}

template <class Widget>
Widget& require_panel_widget(QMainWindow& window, const QString& object_name) {
  Widget* widget = find_panel_widget<Widget>(window, object_name);
  if (!widget) throw ScriptFailure("the panel has no widget '" + object_name.toStdString() + "'");
  return *widget;
}

}  // namespace orvinta::standin::host
