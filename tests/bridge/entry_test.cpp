// The module the host's loader sees: descriptor, lazy bridge import, errors.
#include <pybind11/stl.h>

#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>

#include "harness.h"
#include "python_error.h"

namespace orvinta::testing {
namespace {

// Checks the small main module through which the host enters the plug-in, and that it imports the
// bridge only when an entry function runs. Most tests work in this process and look at the
// interpreter's module table and the journal. The last one starts separate Python processes, where
// only the folders it names are added to the search path. The in-process tests need an interpreter
// in which the bridge is not loaded yet, since a loaded one would hide when the import happens.
bool bridge_loaded() {
  return py::module_::import("sys").attr("modules").contains("OrvintaMoCap");
}

std::vector<std::string> keys_of(const py::handle& dict) {
  return py::list(dict.attr("keys")()).cast<std::vector<std::string>>();
}

// The pattern accepts a plain main.so as well as a name with an interpreter tag before the ending.
// When nothing matches it throws, so a missing build shows up as such.
QString module_file(const char* module) {
  const QDir dir(QString::fromStdString(plugin_dir()));
  const auto files = dir.entryList({QString("%1.*so").arg(module)}, QDir::Files);
  if (files.isEmpty()) throw std::runtime_error("module not built");
  return dir.filePath(files.first());
}

struct Run {
  int exit_code;
  std::string output;
};

// A plain system python3, outside this process.
Run run_python(const QStringList& path, const QString& code) {
  // Each folder is inserted at the front, so the last one in the list is searched first.
  QString program = "import sys\n";
  for (const auto& dir : path) program += QString("sys.path.insert(0, %1)\n").arg("'" + dir + "'");
  QProcess python;
  // Error output is joined to normal output, so a traceback from the script appears in the failure
  // message.
  python.setProcessChannelMode(QProcess::MergedChannels);
  python.start(ORVINTA_PYTHON_EXECUTABLE, {"-c", program + code});
  python.waitForFinished(60000);
  return {python.exitCode(), python.readAll().toStdString()};
}

TEST(entry, loading_main_touches_neither_bridge_nor_host) {
  import_main();
  EXPECT_FALSE(bridge_loaded());
  EXPECT_TRUE(journal_calls().empty());
}

TEST(entry, descriptor_and_functions_in_order) {
  auto main = import_main();
  EXPECT_TRUE(py_equal(main.attr("rl_plugin_info"),
                       py::dict(py::arg("ap") = "iClone", py::arg("ap_version") = "8.0")));
  // Equality of dicts ignores order, so the order of the keys is checked separately.
  EXPECT_EQ(keys_of(main.attr("rl_plugin_info")), (std::vector<std::string>{"ap", "ap_version"}));
  std::vector<std::string> own;
  for (const auto& key : keys_of(main.attr("__dict__")))
    if (key.rfind("__", 0) != 0) own.push_back(key);
  EXPECT_EQ(own, (std::vector<std::string>{"rl_plugin_info", "run_script", "initialize_plugin"}));
}

TEST(entry, second_entry_call_reuses_bridge_and_adds_second_action) {
  auto main = import_main();
  main.attr("initialize_plugin")();
  auto first = bridge();
  // The second call goes through the other entry function. It must create no second client and
  // fetch no second manager, though it does add another action to the same menu.
  main.attr("run_script")();
  EXPECT_TRUE(py_is(bridge(), first));
  EXPECT_EQ(journal_count("RTcpClient"), 1u);
  EXPECT_EQ(journal_count("RGlobal.GetMocapManager"), 1u);
  auto* menu = host_window().menuBar()->findChild<QMenu*>("orvinta_menu");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  for (auto* action : menu->actions()) {
    EXPECT_EQ(action->text(), "Orvinta MoCap");
    EXPECT_EQ(action->objectName(), "body_mocap_action");
  }
}

TEST(entry, run_script_looks_initialize_plugin_up_when_called) {
  auto main = import_main();
  py::list calls;
  // The lambda's copy of calls refers to the same Python list, so the append is visible outside
  // it.
  main.attr("initialize_plugin") =
      py::cpp_function([calls]() mutable { calls.append("replaced"); });
  main.attr("run_script")();
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_FALSE(bridge_loaded());
}

TEST(entry, errors_of_initialize_pass_out_unchanged) {
  auto main = import_main();
  auto sys_modules = py::module_::import("sys").attr("modules");
  auto fake = py::module_::import("types").attr("ModuleType")("OrvintaMoCap");
  py::exec("def initialize():\n    raise KeyError('from initialize')\n", fake.attr("__dict__"));
  // An import looks in this table before it searches any folder, so main gets the fake module and
  // never the built one.
  sys_modules["OrvintaMoCap"] = fake;
  EXPECT_PY_ERROR(main.attr("initialize_plugin")(), PyExc_KeyError, "from initialize");
}

TEST(entry, missing_bridge_module_is_the_import_error) {
  QTemporaryDir folder;
  // Only main is copied, so its folder offers no bridge to import. Putting that folder first on
  // the path makes this copy the one that loads.
  ASSERT_TRUE(QFile::copy(module_file("main"), folder.filePath("main.so")));
  py::module_::import("sys").attr("path").attr("insert")(0, folder.path().toStdString());
  auto main = py::module_::import("main");
  const auto error = raised_error([&] { main.attr("initialize_plugin")(); });
  EXPECT_TRUE(is_error(error, PyExc_ModuleNotFoundError, "OrvintaMoCap"));
  EXPECT_EQ(error.attr("name").cast<std::string>(), "OrvintaMoCap");
  EXPECT_TRUE(journal_calls().empty());
}

// The shipped folder in a plain system Python, as any host runtime with an RLPy sees it.
TEST(entry, plugin_folder_in_plain_python) {
  const QString plugin = QString::fromStdString(plugin_dir());
  const QString standin = std::getenv("ORVINTA_STANDIN_PYTHON_DIR")
                              ? std::getenv("ORVINTA_STANDIN_PYTHON_DIR")
                              : ORVINTA_DEFAULT_STANDIN_PYTHON_DIR;
  // The script asserts that the bridge is not loaded before it calls the entry function, and then
  // reads two attributes, which must print as "True 59".
  const auto lazy = run_python({standin, plugin},
                               "import main\nassert 'OrvintaMoCap' not in sys.modules\n"
                               "main.initialize_plugin()\nimport OrvintaMoCap\n"
                               "print(OrvintaMoCap.do_facecap, len(OrvintaMoCap.bone_list))\n");
  EXPECT_EQ(lazy.exit_code, 0) << lazy.output;
  EXPECT_NE(lazy.output.find("True 59"), std::string::npos) << lazy.output;

  const auto no_host = run_python({plugin},
                                  "try:\n    import OrvintaMoCap\nexcept ImportError as e:\n"
                                  "    print('ImportError', e.name)\n");
  EXPECT_EQ(no_host.exit_code, 0) << no_host.output;
  EXPECT_NE(no_host.output.find("ImportError RLPy"), std::string::npos) << no_host.output;
}

}  // namespace
}  // namespace orvinta::testing
