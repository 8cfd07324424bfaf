/*
 * Small calls into Python's own sys and os modules; they need the GIL, and a Python error leaves
 * them as a C++ exception.
 */
#include "host/python_runtime.h"

#include <string>

namespace orvinta::host {
namespace py = pybind11;

void console_line(std::string_view line) {
  std::string text(line);
  text += '\n';
  py::module_::import("sys").attr("stdout").attr("write")(text);
}

std::string module_directory(const char* module_name) {
  // Looks the module up without importing it, so a name not yet loaded raises KeyError.
  const py::object module = py::module_::import("sys").attr("modules")[module_name];
  return py::str(py::module_::import("os").attr("path").attr("dirname")(module.attr("__file__")));
}

}  // namespace orvinta::host
