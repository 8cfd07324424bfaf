// RUi and RIDockWidget over the host's main window.
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <array>
#include <cstdint>

#include "binding_support.h"

namespace orvinta::standin {

namespace {

// Carries static methods only; no constructor is bound, so Python cannot create one.
struct RUi {};

// A weak reference to the dock window. Qt's main window owns the widget, and QPointer turns null
// once it is deleted, so a Python object may outlive its window.
struct DockWidget {
  QPointer<QDockWidget> dock;

  // Each use of the window goes through this check, apart from Close; a deleted window gives
  // Python a RuntimeError.
  QDockWidget* live() const {
    if (!dock) throw std::runtime_error("RIDockWidget: its dock window no longer exists");
    return dock;
  }
};

// The title is what the user sees; the object name is the key by which host_menu finds the menu
// again.
struct MenuRow {
  EMenu menu;
  const char* title;
  const char* object_name;
};

// The host's menus that AddMenu can add to, in menu bar order.
constexpr std::array<MenuRow, 7> kHostMenus = {{
    {EMenu::File, "File", "rlpy_menu_file"},
    {EMenu::Edit, "Edit", "rlpy_menu_edit"},
    {EMenu::Create, "Create", "rlpy_menu_create"},
    {EMenu::Animation, "Animation", "rlpy_menu_animation"},
    {EMenu::Script, "Script", "rlpy_menu_script"},
    {EMenu::Plugins, "Plugins", "rlpy_menu_plugins"},
    {EMenu::Help, "Help", "rlpy_menu_help"},
}};

// Python receives the pointer as a plain integer, which carries no ownership and does not keep the
// object alive.
std::uintptr_t address_of(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p);
}

// Finds the menu or creates it on first use. The first call for EMenu::File appends a "File" menu
// to the bar; the next finds it by "rlpy_menu_file" and returns the same one.
QMenu* host_menu(EMenu which) {
  QMenuBar* bar = main_window()->menuBar();
  for (const MenuRow& row : kHostMenus) {
    if (row.menu != which) continue;
    // Only the bar's direct children are searched, so a submenu deeper down with the same name is
    // not mistaken for the host's menu.
    if (auto* found = bar->findChild<QMenu*>(row.object_name, Qt::FindDirectChildrenOnly))
      return found;
    QMenu* menu = bar->addMenu(row.title);
    menu->setObjectName(row.object_name);
    return menu;
  }
  // The table covers all seven EMenu values, so only a number outside the enum gets here.
  throw std::invalid_argument("RUi.AddMenu: unknown menu");
}

// Adds a new submenu on every call, even for a title already used, and returns its address.
std::uintptr_t add_menu(py::object title, EMenu menu) {
  record("RUi.AddMenu", title, menu);
  return address_of(host_menu(menu)->addMenu(QString::fromStdString(title.cast<std::string>())));
}

DockWidget create_dock_widget() {
  record("RUi.CreateRDockWidget");
  QMainWindow* window = main_window();
  auto* dock = new QDockWidget(window);
  // Counts up for the life of the process, giving rlpy_dock_1, rlpy_dock_2 and so on; the number
  // of a closed window is not used again.
  static int made = 0;
  dock->setObjectName(QString("rlpy_dock_%1").arg(++made));
  // A closed dock window is gone, with the panel it holds.
  dock->setAttribute(Qt::WA_DeleteOnClose);
  window->addDockWidget(Qt::RightDockWidgetArea, dock);
  dock->hide();  // until Show
  return DockWidget{dock};
}

}  // namespace

void bind_ui(py::module_& m) {
  py::class_<RUi>(m, "RUi")
      .def_static("GetMainWindow",
                  [] {
                    record("RUi.GetMainWindow");
                    return address_of(main_window());
                  })
      .def_static("AddMenu", &add_menu)
      .def_static("CreateRDockWidget", &create_dock_widget);

  py::class_<DockWidget>(m, "RIDockWidget")
      .def("SetWindowTitle",
           [](const DockWidget& d, py::object title) {
             record("RIDockWidget.SetWindowTitle", title);
             d.live()->setWindowTitle(QString::fromStdString(title.cast<std::string>()));
           })
      .def("GetWindow",
           [](const DockWidget& d) {
             record("RIDockWidget.GetWindow");
             return address_of(d.live());
           })
      .def("Show",
           [](const DockWidget& d) {
             record("RIDockWidget.Show");
             d.live()->show();
             // Showing alone may leave the dock behind others tabbed in the same area, so it is
             // raised too. The notification follows once both are done.
             d.live()->raise();
             notify_dock_shown(d.live());
           })
      .def("Close", [](const DockWidget& d) {
        record("RIDockWidget.Close");
        // Closing a window the user already closed (and so deleted) is done.
        if (d.dock) d.dock->close();
      });
}

}  // namespace orvinta::standin
