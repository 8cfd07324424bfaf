// The panel as the layers below it see it: its widgets by object name and its
// log. The panel fills the view when it builds; before that no widget is found
// and log entries are dropped, as with a layout that lacks the log view.
#pragma once

#include <QString>
#include <QWidget>
#include <string>

#include "state/widget_names.h"

namespace orvinta::view {

// How the panel shows its log; set by every build of the panel.
struct LogSink {
  void (*append)(const std::string& message) = nullptr;
  void (*clear)() = nullptr;
};
void set_log_sink(LogSink sink);

// Appends `message` unchanged as one log entry.
void show_log(const std::string& message);
// Empties the log.
void clear_log();

// The root of the current panel, or null before a panel was built.
QWidget* panel_root();

// The child `name` of the current panel if it is a `Widget`, else null.
template <class Widget>
Widget* find_widget(const char* name) {
  QWidget* root = panel_root();
  return root ? root->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
}

// Like find_widget, but a missing widget is an error naming it.
template <class Widget>
Widget& require_widget(const char* name);

}  // namespace orvinta::view
