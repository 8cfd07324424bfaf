/*
 * Checks the Qt widgets that RLPy.RUi makes or finds for Python. Python gets them as integer
 * addresses, which the tests turn back into pointers and inspect with Qt directly. Each test
 * registers a local main window first and unregisters it before that window is destroyed, since
 * the registration is shared by the whole process.
 */
#include <QCoreApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "rlpy_fixture.h"
#include "window_registration.h"

namespace standin = orvinta::standin;

namespace {

// The cast checks nothing: T has to be the class of the widget really at that address, and the
// widget must still exist.
template <class T>
T* at(const py::object& address) {
  return reinterpret_cast<T*>(address.cast<std::uintptr_t>());
}

}  // namespace

TEST_F(rlpy, main_window_is_the_registered_one) {
  QMainWindow window;
  standin::set_main_window(&window);
  EXPECT_EQ(at<QMainWindow>(eval("RLPy.RUi.GetMainWindow()")), &window);
  standin::set_main_window(nullptr);
  // Without one, RLPy makes its own and keeps it.
  EXPECT_NE(at<QMainWindow>(eval("RLPy.RUi.GetMainWindow()")), &window);
  // Two calls giving one address show that the window RLPy made is reused and not built anew for
  // each call.
  EXPECT_EQ(eval("RLPy.RUi.GetMainWindow() == RLPy.RUi.GetMainWindow()").cast<bool>(), true);
}

TEST_F(rlpy, add_menu_adds_under_the_one_plugins_menu) {
  QMainWindow window;
  standin::set_main_window(&window);
  QMenu* first = at<QMenu>(eval("RLPy.RUi.AddMenu('Merrowdale Tech', RLPy.EMenu_Plugins)"));
  QMenu* second = at<QMenu>(eval("RLPy.RUi.AddMenu('Other Maker', RLPy.EMenu_Plugins)"));
  ASSERT_NE(first, second);
  EXPECT_EQ(first->title(), "Merrowdale Tech");
  // The search stops at direct children because both added menus sit below "Plugins". A recursive
  // search would find three menus instead of one.
  const auto top = window.menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(top.size(), 1);
  EXPECT_EQ(top[0]->title(), "Plugins");
  EXPECT_EQ(first->parent(), top[0]);
  EXPECT_EQ(second->parent(), top[0]);
  // What the plug-in looks for in the menu bar to reuse its menu.
  first->setObjectName("orvinta_menu");
  EXPECT_EQ(window.menuBar()->findChild<QMenu*>("orvinta_menu"), first);
  standin::set_main_window(nullptr);
}

TEST_F(rlpy, dock_widgets_show_and_are_deleted_when_closed) {
  QMainWindow window;
  standin::set_main_window(&window);
  // Qt reports a child as visible only when its ancestors are, so without this the check after
  // dock.Show() would fail.
  window.show();
  run(R"(
dock = RLPy.RUi.CreateRDockWidget()
dock.SetWindowTitle("Orvinta Motion & Facial Capture")
address = dock.GetWindow()
)");
  // A QPointer becomes null when its widget is deleted, which lets the test observe the deletion.
  // A plain pointer would be left dangling.
  QPointer<QDockWidget> dock = at<QDockWidget>(eval("address"));
  EXPECT_EQ(dock->parent(), &window);
  EXPECT_EQ(window.dockWidgetArea(dock), Qt::RightDockWidgetArea);
  EXPECT_FALSE(dock->isVisible());
  EXPECT_EQ(dock->windowTitle(), "Orvinta Motion & Facial Capture");
  run("dock.Show()");
  EXPECT_TRUE(dock->isVisible());
  run("dock.Close()");
  EXPECT_FALSE(dock->isVisible());
  // Closing hides the dock at once but deletes it later. Deferred deletions wait for an event loop
  // that this test does not run, so they are delivered here by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dock.isNull());
  // A dock that is gone raises instead of crashing; closing it again is done.
  run(R"(
dock.Close()
try:
    dock.Show()
    raised = ""
except RuntimeError as e:
    raised = str(e)
)");
  EXPECT_NE(eval("raised").cast<std::string>().find("no longer exists"), std::string::npos);
  standin::set_main_window(nullptr);
}
