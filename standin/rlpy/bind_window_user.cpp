// RLPy.standin: what a user sees of a plug-in's widgets in the host window and
// does with them, for a plain Python script that plays the user. A widget is
// named by the address a plug-in hands out (its `ui["widget"]`) and is looked
// up among the main window's widgets first, so a deleted one is an error.
#include <pybind11/stl.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTextEdit>
#include <QWidget>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "binding_support.h"

namespace orvinta::standin {
namespace {

QWidget* live_widget(std::uintptr_t address) {
  auto* wanted = reinterpret_cast<QWidget*>(address);
  for (QWidget* widget : main_window()->findChildren<QWidget*>())
    if (widget == wanted) return widget;
  throw py::value_error("no widget at that address in the host window");
}

template <class Widget>
Widget& named(std::uintptr_t root, const std::string& name) {
  auto* found = live_widget(root)->findChild<Widget*>(QString::fromStdString(name));
  if (!found) throw py::key_error("the panel has no " + name + " of that kind");
  return *found;
}

py::dict button_state(const QAbstractButton& b) {
  py::dict d;
  d["text"] = b.text().toStdString();
  d["checked"] = b.isChecked();
  if (const auto* box = qobject_cast<const QCheckBox*>(&b))
    d["check_state"] = static_cast<int>(box->checkState());
  return d;
}

py::dict combo_state(const QComboBox& c) {
  py::dict d;
  d["index"] = c.currentIndex();
  py::list items;
  for (int row = 0; row < c.count(); ++row) items.append(c.itemText(row).toStdString());
  d["items"] = items;
  return d;
}

// One entry per named widget of a kind a panel shows state in.
py::object widget_state(const QWidget& w) {
  py::dict d;
  if (const auto* b = qobject_cast<const QAbstractButton*>(&w))
    d = button_state(*b);
  else if (const auto* c = qobject_cast<const QComboBox*>(&w))
    d = combo_state(*c);
  else if (const auto* e = qobject_cast<const QLineEdit*>(&w))
    d["text"] = e->text().toStdString();
  else if (const auto* s = qobject_cast<const QAbstractSlider*>(&w))
    d["value"] = s->value();
  else if (const auto* l = qobject_cast<const QLabel*>(&w))
    d["text"] = l->text().toStdString();
  else if (const auto* t = qobject_cast<const QTextEdit*>(&w))
    d["text"] = t->toPlainText().toStdString();
  else
    return py::none();
  d["enabled"] = w.isEnabled();
  // Where a widget elides its text, the whole of it.
  d["tooltip"] = w.toolTip().toStdString();
  return d;
}

py::dict widgets(std::uintptr_t root) {
  QWidget* top = live_widget(root);
  py::dict out;
  for (const QWidget* w : top->findChildren<QWidget*>()) {
    if (w->objectName().isEmpty()) continue;
    py::object entry = widget_state(*w);
    if (!entry.is_none()) out[py::str(w->objectName().toStdString())] = entry;
  }
  return out;
}

// Whether it would be on screen with the main window: a dock the plug-in
// never showed is not, even offscreen.
bool shown(std::uintptr_t root) {
  return live_widget(root)->isVisibleTo(main_window());
}

// As the user does with the dock's close button.
void close_panel(std::uintptr_t root) {
  QWidget* inside = live_widget(root);
  while (inside && !qobject_cast<QDockWidget*>(inside)) inside = inside->parentWidget();
  if (!inside) throw py::value_error("the widget is in no dock window");
  inside->close();
}

// The last action of that name in the main window, as a user picks it.
void trigger_action(const std::string& name) {
  const auto actions = main_window()->findChildren<QAction*>(QString::fromStdString(name));
  if (actions.isEmpty()) throw py::key_error("the host window has no action " + name);
  actions.last()->trigger();
}

}  // namespace

void bind_window_user(py::module_& standin) {
  standin.def("widgets", &widgets, py::arg("root"),
              "The named buttons, boxes, fields, sliders and labels under the widget at "
              "`root`, each as a dict of what it shows");
  standin.def("shown", &shown, py::arg("root"),
              "Whether the widget at `root` shows in the host window");
  standin.def(
      "click",
      [](std::uintptr_t root, const std::string& name) {
        named<QAbstractButton>(root, name).click();
      },
      py::arg("root"), py::arg("name"));
  standin.def(
      "select",
      [](std::uintptr_t root, const std::string& name, int row) {
        named<QComboBox>(root, name).setCurrentIndex(row);
      },
      py::arg("root"), py::arg("name"), py::arg("row"));
  standin.def(
      "set_text",
      [](std::uintptr_t root, const std::string& name, const std::string& text) {
        named<QLineEdit>(root, name).setText(QString::fromStdString(text));
      },
      py::arg("root"), py::arg("name"), py::arg("text"));
  standin.def("close_panel", &close_panel, py::arg("root"),
              "Closes the dock window holding the widget, as its close button does");
  standin.def("trigger_action", &trigger_action, py::arg("name"),
              "Picks the main window's last action of that object name");
}

}  // namespace orvinta::standin
