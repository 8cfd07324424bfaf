/*
 * Connects the embedded interpreter to the host. Text that Python prints passes through a
 * ConsoleStream to the process's own stream and then to one shared sink, which
 * install_console_streams sets; it has to run before load_plugin for the plug-in's start-up output
 * and errors to reach that sink. Plug-in start-up and script code run inside guarded, which turns
 * an exception into a report and false. The state queries are not guarded, so a Python error
 * raised there reaches their caller as a C++ exception.
 */
#include "python_host.h"

#include <pybind11/embed.h>

#include <QAction>
#include <QMenu>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "embedded_rlpy.h"
#include "host/python_errors.h"

namespace py = pybind11;

ORVINTA_EMBED_RLPY()

namespace orvinta::standin::app {
namespace {

// Created on first use and shared by both streams, which hold only their error flag; setting a new
// sink therefore redirects streams already installed.
ConsoleSink& console_sink() {
  static ConsoleSink sink;
  return sink;
}

// A file-like object for sys.stdout / sys.stderr.
struct ConsoleStream {
  bool error;

  std::size_t write(const std::string& text) const {
    std::FILE* real = error ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), real);
    // An empty std::function throws when called, so without a sink the text goes to the process's
    // stream alone.
    if (console_sink()) console_sink()(text, error);
    return text.size();
  }
  void flush() const { std::fflush(error ? stderr : stdout); }
};

// Python plug-ins in the real host connect menu actions through PySide2; the
// stand-in has no Python Qt binding, so it offers this one connection itself.
std::uintptr_t add_menu_action(std::uintptr_t menu_address, const std::string& text,
                               const std::string& object_name, py::function handler) {
  auto* menu = reinterpret_cast<QMenu*>(menu_address);
  // Only zero can be detected here; any other address must belong to a live QMenu. pybind11 hands
  // this exception to Python as a ValueError.
  if (!menu) throw std::invalid_argument("add_menu_action: no menu at address 0");
  QAction* action = menu->addAction(QString::fromStdString(text));
  action->setObjectName(QString::fromStdString(object_name));
  // Both connections share this one holder, so emptying it when the action is destroyed also drops
  // the handler that the triggered connection uses.
  auto callable = std::make_shared<py::function>(std::move(handler));
  QObject::connect(action, &QAction::triggered, action,
                   [callable] { orvinta::host::run_slot([&] { (*callable)(); }); });
  // The Python handler must be released while the interpreter still runs.
  QObject::connect(action, &QObject::destroyed, [callable]() mutable {
    if (Py_IsInitialized()) {
      py::gil_scoped_acquire gil;
      *callable = py::function();
    }
  });
  return reinterpret_cast<std::uintptr_t>(action);
}

// Runs `body`; an error is reported on sys.stderr and gives false. A
// SystemExit is reported too: a plug-in does not end the host.
template <class Body>
bool guarded(Body body) {
  try {
    body();
    return true;
  } catch (...) {
    // Must be called inside the catch block, while the exception is still the current one.
    orvinta::host::report_current_exception();
  }
  return false;
}

}  // namespace

PYBIND11_EMBEDDED_MODULE(orvinta_host, m) {
  m.doc() = "The stand-in host window's own additions for Python plug-ins";
  py::class_<ConsoleStream>(m, "ConsoleStream")
      .def("write", &ConsoleStream::write)
      .def("flush", &ConsoleStream::flush)
      .def("isatty", [](const ConsoleStream&) { return false; })
      .def_property_readonly("encoding", [](const ConsoleStream&) { return "utf-8"; });
  m.def("add_menu_action", &add_menu_action, py::arg("menu_address"), py::arg("text"),
        py::arg("object_name"), py::arg("handler"),
        "Adds an action to the menu at that address; triggering it calls handler()");
}

void install_console_streams(ConsoleSink sink) {
  console_sink() = std::move(sink);
  py::module_ sys = py::module_::import("sys");
  // The import registers ConsoleStream with pybind11; without it the casts below would throw for
  // an unknown type.
  py::module_::import("orvinta_host");
  sys.attr("stdout") = py::cast(ConsoleStream{false});
  sys.attr("stderr") = py::cast(ConsoleStream{true});
}

bool load_plugin(const std::string& plugin_dir) {
  return guarded([&] {
    // Position 0 makes the plug-in's main win over another on the path. Python caches modules, so
    // a repeated call gets the main already loaded.
    py::module_::import("sys").attr("path").attr("insert")(0, plugin_dir);
    py::module_::import("main").attr("initialize_plugin")();
  });
}

namespace {

std::optional<py::object> loaded_bridge() {
  // Looks among the modules already loaded instead of importing, so that a state query never
  // starts the bridge itself.
  const py::dict modules = py::module_::import("sys").attr("modules");
  if (!modules.contains("OrvintaMoCap")) return std::nullopt;
  return py::object(modules["OrvintaMoCap"]);
}

}  // namespace

bool plugin_flag(const char* name) {
  const auto bridge = loaded_bridge();
  // The value is converted by Python's truth rules: 0, None and an empty string all give false.
  return bridge && py::hasattr(*bridge, name) && py::bool_(bridge->attr(name));
}

std::string plugin_link_state() {
  const auto bridge = loaded_bridge();
  if (!bridge || !py::hasattr(*bridge, "link_stats")) return {};
  return py::str(bridge->attr("link_stats")["state"]);
}

bool run_python(const std::string& code) {
  return guarded([&] { py::exec(code); });
}

}  // namespace orvinta::standin::app
