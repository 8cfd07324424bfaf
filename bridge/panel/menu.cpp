/*
 * Puts the plug-in's action into a menu of the host's main window and, when it is chosen, rebuilds
 * the panel and then selects the avatar to suit the capture state.
 */
#include "panel/menu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "capture/avatar_selection.h"
#include "host/host_api.h"
#include "host/python_runtime.h"
#include "panel/dock_panel.h"
#include "state/bridge_state.h"
#include "state/menu_names.h"

namespace orvinta::panel {
namespace {

QMenu& plugin_menu() {
  QMainWindow* main_window = host::GetMainWindow();
  // Another plug-in of the same maker may have made the menu already.
  if (auto* found = main_window->menuBar()->findChild<QMenu*>(state::menu_name::plugin_menu))
    return *found;
  QMenu* menu = host::AddMenu("Merrowdale Tech", host::Enumerator("EMenu_Plugins"));
  // This is the name the search above looks for, so the next caller finds this menu instead of
  // adding a second.
  menu->setObjectName(state::menu_name::plugin_menu);
  return *menu;
}

}  // namespace

void initialize() {
  QAction* action = plugin_menu().addAction(QStringLiteral("Orvinta MoCap"));
  action->setObjectName(QString::fromLatin1(state::menu_name::open_panel));
  QObject::connect(action, &QAction::triggered, [] { host::run_slot(show_dialog); });
}

void show_dialog() {
  // Comes first because it resets the avatar index when no capture runs; if it throws, the
  // selection below is skipped.
  create_dialog();
  if (state::bridge().do_mocap)
    capture::show_capturing_avatar();
  else
    capture::update_dialog();
}

}  // namespace orvinta::panel
