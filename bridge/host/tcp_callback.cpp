#include "host/tcp_callback.h"

#include <pybind11/eval.h>

#include <memory>
#include <string>

namespace orvinta::host {

// The notification methods are plain Python functions that forward to C++:
// a host binding may skip overrides that are built-in functions (pybind11's
// does), but none skips a Python method.
constexpr const char* kForwarders = R"(
def OnStatusChanged(self, is_connected):
    _on_status_changed(is_connected)

def OnFailMessageReceived(self, fail_message):
    _on_fail_message(fail_message)

def OnDataReceived(self):
    _on_data_received()
)";

py::object define_tcp_callback_class(const char* name, TcpCallbackHandlers handlers) {
  const py::object base = py::module_::import("RLPy").attr("RTcpCallback");
  auto shared = std::make_shared<TcpCallbackHandlers>(std::move(handlers));

  py::dict scope;
  scope["__builtins__"] = py::module_::import("builtins");
  scope["_on_status_changed"] = py::cpp_function([shared](const py::object& is_connected) {
    shared->on_status_changed(py::bool_(is_connected));
  });
  scope["_on_fail_message"] = py::cpp_function(
      [shared](const py::object& fail_message) { shared->on_fail_message(py::str(fail_message)); });
  scope["_on_data_received"] = py::cpp_function([shared] { shared->on_data_received(); });
  py::exec(kForwarders, scope);

  // No __init__ of its own: the base class's constructor runs and nothing else.
  py::dict members;
  members["__module__"] = "OrvintaMoCap";
  for (const char* method : {"OnStatusChanged", "OnFailMessageReceived", "OnDataReceived"})
    members[method] = scope[method];
  return py::module_::import("builtins").attr("type")(name, py::make_tuple(base), members);
}

TcpCallbackObject instantiate_tcp_callback(const py::object& callback_class) {
  return TcpCallbackObject(callback_class());
}

}  // namespace orvinta::host
