/*
 * Writes small plug-ins to temporary folders, loads them through load_plugin and checks that what
 * they print and the Python errors they raise reach the window's console while the host keeps
 * running. The fixture gives each test a fresh HostWindow and routes console output to it through
 * a callback that captures the fixture. The interpreter is not fresh: it lives for the whole
 * process, so a cached `main` module has to be dropped before the next plug-in is loaded.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <filesystem>
#include <fstream>

#include "host_window.h"
#include "python_console.h"
#include "python_host.h"
#include "window_registration.h"

namespace orvinta::standin::app {
namespace {
namespace fs = std::filesystem;

// A plug-in folder holding only the given main.py.
fs::path fake_plugin(const std::string& name, const std::string& main_py) {
  // The process id keeps two test runs on one machine out of each other's folders, and `name`
  // separates the plug-ins within a run.
  const fs::path dir =
      fs::temp_directory_path() / ("orvinta-fake-" + name + "-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The temporary stream is destroyed at the end of this statement, so the text is flushed and the
  // file closed before the caller loads it.
  std::ofstream(dir / "main.py") << main_py;
  return dir;
}

class host_console : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<HostWindow>(fs::temp_directory_path() / "orvinta-console-takes");
    set_main_window(window_.get());
    install_console_streams(
        [this](std::string_view text, bool error) { window_->console()->write(text, error); });
    // Each test loads its own `main`.
    run_python("import sys\nsys.modules.pop('main', None)");
  }
  // The window goes last. The stream callback dereferences window_ and the registration holds its
  // raw pointer, so output or a lookup after the reset would reach a destroyed window.
  void TearDown() override {
    set_main_window(nullptr);
    install_console_streams(nullptr);
    window_.reset();
  }
  std::unique_ptr<HostWindow> window_;
};

TEST_F(host_console, shows_what_the_plugin_prints_and_an_error_its_handler_raises) {
  const fs::path dir = fake_plugin("raising", R"(
import RLPy, orvinta_host
def on_choose():
    raise ValueError("the handler broke")
def initialize_plugin():
    print("fake plug-in loaded")
    menu = RLPy.RUi.AddMenu("Fake Maker", RLPy.EMenu_Plugins)
    orvinta_host.add_menu_action(int(menu), "Break", "fake_action", on_choose)
)");
  ASSERT_TRUE(load_plugin(dir.string()));
  // The action is found by its Qt object name, which is the third argument that the script gives
  // to add_menu_action.
  auto* action = window_->findChild<QAction*>("fake_action");
  ASSERT_NE(action, nullptr);
  action->trigger();  // must not throw into Qt
  const QString console = window_->console()->text();
  EXPECT_TRUE(console.contains("fake plug-in loaded")) << console.toStdString();
  EXPECT_TRUE(console.contains("Traceback (most recent call last)")) << console.toStdString();
  EXPECT_TRUE(console.contains("ValueError: the handler broke")) << console.toStdString();
  fs::remove_all(dir);
}

TEST_F(host_console, a_menu_handler_that_exits_is_reported_and_the_host_runs_on) {
  const fs::path dir = fake_plugin("exiting", R"(
import sys, RLPy, orvinta_host
def initialize_plugin():
    menu = RLPy.RUi.AddMenu("Fake Maker", RLPy.EMenu_Plugins)
    orvinta_host.add_menu_action(int(menu), "Leave", "fake_exit", lambda: sys.exit(5))
)");
  ASSERT_TRUE(load_plugin(dir.string()));
  auto* action = window_->findChild<QAction*>("fake_exit");
  ASSERT_NE(action, nullptr);
  action->trigger();
  const QString console = window_->console()->text();
  EXPECT_TRUE(console.contains("SystemExit: 5")) << console.toStdString();
  // The console text alone would not show that the interpreter survived sys.exit, so one more
  // statement has to run and succeed.
  EXPECT_TRUE(run_python("assert True"));
  fs::remove_all(dir);
}

TEST_F(host_console, a_plugin_that_fails_to_load_is_reported_not_fatal) {
  const std::pair<const char*, const char*> cases[] = {
      {"import_error", "import no_such_module_here\ndef initialize_plugin(): pass\n"},
      {"no_entry", "x = 1\n"},
      {"entry_raises", "def initialize_plugin():\n    raise RuntimeError('cannot start')\n"},
      // A plug-in's exit is its error, not the host's end.
      {"entry_exits", "import sys\ndef initialize_plugin():\n    sys.exit(3)\n"},
  };
  // Matched to `cases` by index, so a new case needs its text at the same position. `no_entry`
  // expects an AttributeError because its module defines no initialize_plugin.
  const char* expected[] = {"ModuleNotFoundError", "AttributeError", "RuntimeError: cannot start",
                            "SystemExit: 3"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // SetUp did this only once for the whole test. Python keeps an imported module in sys.modules,
    // so the third case could otherwise get the second one's `main`, which holds just x = 1.
    run_python("import sys\nsys.modules.pop('main', None)");
    const fs::path dir = fake_plugin(cases[i].first, cases[i].second);
    EXPECT_FALSE(load_plugin(dir.string())) << cases[i].first;
    // One window serves all four cases and may still show the earlier errors, so each expected
    // text must be one that no other case prints.
    EXPECT_TRUE(window_->console()->text().contains(expected[i])) << cases[i].first;
    run_python("import sys\nsys.path.remove(" + ("'" + dir.string() + "'") + ")");
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace orvinta::standin::app
