// What the bridge tests share: the plug-in loaded as the host loads it, the
// stand-in's journal, the panel's widgets, and the console.
#pragma once

#include <gtest/gtest.h>
#include <pybind11/embed.h>

#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hang_bound.h"

class QMainWindow;
class QTcpSocket;

namespace orvinta::testing {

namespace py = pybind11;

std::string plugin_dir();

inline bool py_equal(const py::handle& a, const py::handle& b) {
  return py::reinterpret_borrow<py::object>(a).equal(py::reinterpret_borrow<py::object>(b));
}
inline bool py_is(const py::handle& a, const py::handle& b) {
  return a.ptr() == b.ptr();
}
// Loads the plug-in from `dir` instead of the build's folder (before any load).
void use_plugin_dir(const std::string& dir);

// `import OrvintaMoCap` from the plug-in folder (loads it on first use).
py::module_ bridge();
py::object bridge_attr(const char* name);

// `import main` from the plug-in folder, without calling anything.
py::module_ import_main();

// The host loader's way in: import main and call initialize_plugin.
void load_plugin();
// Loads the plug-in and chooses the menu entry once.
void open_panel();
void choose_menu_entry();
// Connects the open panel to `server` on a loopback port, as a user's Connect
// does; `peer` is the server's side, once the plug-in says connected. Call
// these with ASSERT_NO_FATAL_FAILURE.
void connect_panel(QTcpServer& server, QTcpSocket*& peer);
void open_panel_connected(QTcpServer& server, QTcpSocket*& peer);

QMainWindow& host_window();
QWidget& panel();
template <class Widget>
Widget& widget(const char* name) {
  auto* found = panel().findChild<Widget*>(QString::fromLatin1(name));
  if (!found) throw std::runtime_error(std::string("no widget ") + name);
  return *found;
}
std::vector<std::string> log_lines();

// The stand-in's call journal.
std::vector<std::string> journal_calls(std::string_view prefix = "");
std::vector<py::tuple> journal_args(std::string_view call);
std::size_t journal_count(std::string_view call);
void clear_journal();
// Bytes the plug-in has taken from the host's client since the journal was
// cleared: each GetDataAt is journalled with its buffer's size.
std::size_t bytes_taken();
// Writes `bytes` to the plug-in's server-side peer and runs the event loop
// until the plug-in has taken every one of them, however the system cut them
// into reads.
void send_and_wait(QTcpSocket& peer, const std::string& bytes);

// RLPy.standin, and its mocap manager's state: "idle", "preview" or "record".
py::object standin();
std::string mocap_state();

// OrvintaMoCap.link_stats, and the panel's status line as rich text.
py::dict link_stats();
std::string status_line();
bool status_line_has(const std::string& part);
// What the status line drew last: the link's state, the light's colour and
// reason (as link_stats and the line's properties name them), and the whole text.
struct DrawnStatus {
  std::string state, light, reason, text;
};
DrawnStatus drawn_status();
// The line as drawn at its first refresh that changed it: one that came
// after whatever happened before the call.
DrawnStatus next_drawn_status();

// Scene of the stand-in. Each avatar: name, expression set, expression count.
struct SceneAvatar {
  std::string name;
  std::string expression_set;
  int expression_count;
};
void set_scene(const std::vector<SceneAvatar>& avatars);

// Python's sys.stdout and sys.stderr, captured while it lives.
class Console {
 public:
  Console();
  ~Console();
  std::string out() const;
  std::string err() const;

 private:
  py::object saved_out_, saved_err_, out_, err_;
};

// Runs the Qt event loop until `done` holds or the time is up.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = kHangBound);

}  // namespace orvinta::testing
