#include "harness.h"

#include <pybind11/stl.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTcpSocket>
#include <QTextEdit>
#include <QThread>
#include <cstdlib>

#include "avatar_scene.h"
#include "journal.h"
#include "window_registration.h"

namespace orvinta::testing {

std::string plugin_dir() {
  // An unset variable gives null and selects the built-in folder; a variable set to empty text is
  // used as it stands.
  const char* dir = std::getenv("ORVINTA_PLUGIN_DIR");
  return dir ? dir : ORVINTA_DEFAULT_PLUGIN_DIR;
}

namespace {

// The environment is read once, at the first call. Returning a reference lets use_plugin_dir
// replace the stored folder.
std::string& loaded_plugin_dir() {
  static std::string dir = plugin_dir();
  return dir;
}

// Position 0 puts the folder ahead of other modules with the same name, which matters for one as
// common as "main". The path is inserted once per process, so a folder chosen after that has no
// effect.
void put_plugin_on_path() {
  static bool done = false;
  if (done) return;
  py::module_::import("sys").attr("path").attr("insert")(0, loaded_plugin_dir());
  done = true;
}

}  // namespace

void use_plugin_dir(const std::string& dir) {
  loaded_plugin_dir() = dir;
}

py::module_ bridge() {
  put_plugin_on_path();
  return py::module_::import("OrvintaMoCap");
}

py::object bridge_attr(const char* name) {
  return bridge().attr(name);
}

py::module_ import_main() {
  put_plugin_on_path();
  return py::module_::import("main");
}

py::object standin() {
  return py::module_::import("RLPy").attr("standin");
}
std::string mocap_state() {
  return standin().attr("mocap_state")().cast<std::string>();
}

py::dict link_stats() {
  return bridge_attr("link_stats").cast<py::dict>();
}
std::string status_line() {
  // The whole text: the line itself may be elided to the panel's width.
  return widget<QLabel>("qtLinkStatus").toolTip().toStdString();
}
bool status_line_has(const std::string& part) {
  return status_line().find(part) != std::string::npos;
}

DrawnStatus drawn_status() {
  const auto& label = widget<QLabel>("qtLinkStatus");
  return {label.property("linkState").toString().toStdString(),
          label.property("light").toString().toStdString(),
          label.property("reason").toString().toStdString(), status_line()};
}

// Waits for a different text, so a refresh that draws the same words doesn't end the wait. A
// timeout is a non-fatal failure, and the current status is still returned.
DrawnStatus next_drawn_status() {
  const std::string drawn = status_line();
  EXPECT_TRUE(wait_until([&] { return status_line() != drawn; })) << drawn;
  return drawn_status();
}

void load_plugin() {
  import_main().attr("initialize_plugin")();
}

QMainWindow& host_window() {
  QMainWindow* window = standin::main_window();
  if (!window) throw std::runtime_error("no host window");
  return *window;
}

void choose_menu_entry() {
  const auto actions = host_window().findChildren<QAction*>("body_mocap_action");
  if (actions.isEmpty()) throw std::runtime_error("no menu entry");
  actions.last()->trigger();
}

void open_panel() {
  load_plugin();
  choose_menu_entry();
}

void open_panel_connected(QTcpServer& server, QTcpSocket*& peer) {
  open_panel();
  connect_panel(server, peer);
}

// Port 0 lets the system pick a free port, so serverPort is read only after listen. The server can
// see the connection before the plug-in does, hence the second wait. The server owns the returned
// socket.
void connect_panel(QTcpServer& server, QTcpSocket*& peer) {
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  widget<QLineEdit>("qtServerEdit").setText(QString("127.0.0.1:%1").arg(server.serverPort()));
  widget<QAbstractButton>("qtConnectBtn").click();
  ASSERT_TRUE(wait_until([&] { return server.hasPendingConnections(); }));
  peer = server.nextPendingConnection();
  ASSERT_TRUE(wait_until([] { return bridge_attr("connected").cast<bool>(); }));
}

QWidget& panel() {
  py::object address = bridge_attr("ui")["widget"];
  if (address.is_none()) throw std::runtime_error("no panel");
  // Python holds the widget's address as an integer. The reference is good only while that widget
  // lives, so it is looked up anew on each call.
  return *reinterpret_cast<QWidget*>(address.cast<std::uintptr_t>());
}

std::vector<std::string> log_lines() {
  const QString text = widget<QTextEdit>("qtLogText").toPlainText();
  std::vector<std::string> lines;
  // Splitting empty text would give one empty line instead of none.
  if (text.isEmpty()) return lines;
  for (const auto& line : text.split('\n')) lines.push_back(line.toStdString());
  return lines;
}

std::vector<std::string> journal_calls(std::string_view prefix) {
  std::vector<std::string> calls;
  for (const auto& entry : standin::journal())
    if (entry.call.compare(0, prefix.size(), prefix) == 0) calls.push_back(entry.call);
  return calls;
}

std::vector<py::tuple> journal_args(std::string_view call) {
  std::vector<py::tuple> args;
  for (const auto& entry : standin::journal())
    if (entry.call == call) args.push_back(entry.args);
  return args;
}

std::size_t journal_count(std::string_view call) {
  return journal_args(call).size();
}

void clear_journal() {
  standin::clear_journal();
}

std::size_t bytes_taken() {
  std::size_t bytes = 0;
  for (const auto& args : journal_args("RTcpClient.GetDataAt"))
    bytes += args[1].cast<std::size_t>();
  return bytes;
}

void send_and_wait(QTcpSocket& peer, const std::string& bytes) {
  // The target is fixed before writing: with 500 bytes already taken, sending 120 waits for 620.
  // Clearing the journal during the wait would restart the count.
  const std::size_t wanted = bytes_taken() + bytes.size();
  peer.write(bytes.data(), static_cast<qint64>(bytes.size()));
  peer.flush();
  ASSERT_TRUE(wait_until([&] { return bytes_taken() >= wanted; }))
      << bytes_taken() << " of " << wanted << " bytes taken";
}

void set_scene(const std::vector<SceneAvatar>& avatars) {
  std::vector<standin::AvatarModel> scene;
  for (const auto& avatar : avatars)
    scene.push_back(
        {avatar.name, avatar.expression_set,
         standin::make_expression_names(avatar.expression_set,
                                        static_cast<std::size_t>(avatar.expression_count))});
  standin::set_scene(std::move(scene));
}

Console::Console() {
  auto sys = py::module_::import("sys");
  auto io = py::module_::import("io");
  saved_out_ = sys.attr("stdout");
  saved_err_ = sys.attr("stderr");
  out_ = io.attr("StringIO")();
  err_ = io.attr("StringIO")();
  sys.attr("stdout") = out_;
  sys.attr("stderr") = err_;
}

// Puts back the streams found at construction, so nested captures must end in reverse order.
Console::~Console() {
  auto sys = py::module_::import("sys");
  sys.attr("stdout") = saved_out_;
  sys.attr("stderr") = saved_err_;
}

std::string Console::out() const {
  return out_.attr("getvalue")().cast<std::string>();
}
std::string Console::err() const {
  return err_.attr("getvalue")().cast<std::string>();
}

// The condition is tested before the clock, so one that already holds succeeds without running any
// events. It runs once per turn and may itself call wait_until, since the timer is local.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeout.count()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    // processEvents returns at once when nothing is pending; the short sleep keeps the loop from
    // spinning.
    QThread::msleep(1);
  }
  return true;
}

}  // namespace orvinta::testing
