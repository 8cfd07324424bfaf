#include "state/panel_view.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <stdexcept>

#include "state/bridge_state.h"

namespace orvinta::view {
namespace {

LogSink& log_sink() {
  static LogSink sink;
  return sink;
}

}  // namespace

void set_log_sink(LogSink sink) {
  log_sink() = sink;
}

void show_log(const std::string& message) {
  if (log_sink().append) log_sink().append(message);
}

void clear_log() {
  if (log_sink().clear) log_sink().clear();
}

QWidget* panel_root() {
  return state().ui.widget.data();
}

template <class Widget>
Widget& require_widget(const char* name) {
  if (Widget* widget = find_widget<Widget>(name)) return *widget;
  throw std::runtime_error(std::string("OrvintaMoCap.ui has no widget '") + name +
                           "' of the kind " + Widget::staticMetaObject.className());
}

template QAbstractButton& require_widget<QAbstractButton>(const char*);
template QAbstractSlider& require_widget<QAbstractSlider>(const char*);
template QCheckBox& require_widget<QCheckBox>(const char*);
template QComboBox& require_widget<QComboBox>(const char*);
template QLineEdit& require_widget<QLineEdit>(const char*);
template QRadioButton& require_widget<QRadioButton>(const char*);
template QTextEdit& require_widget<QTextEdit>(const char*);

}  // namespace orvinta::view
