// The panel's widgets, found by object name in the widget tree that the last
// build of the panel loaded from the layout file.
#pragma once

#include <QPointer>
#include <QWidget>

namespace orvinta::panel {

// The face part boxes, indexed by face part id (brow, eye, nose, mouth, jaw).
inline constexpr const char* kFacePartBoxes[] = {
    "qtBrowsBtn", "qtEyesBtn", "qtNoseBtn", "qtMouthBtn", "qtJawBtn",
};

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

}  // namespace orvinta::panel
