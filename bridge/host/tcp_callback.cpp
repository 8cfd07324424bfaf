#include "host/tcp_callback.h"

#include <memory>
#include <string>

namespace orvinta::host {

py::object define_tcp_callback_class(const char* name, TcpCallbackHandlers handlers) {
  const py::object base = py::module_::import("RLPy").attr("RTcpCallback");
  const py::object builtins = py::module_::import("builtins");
  // Python's own class machinery, so whatever the host's base class is made of
  // is subclassed the way a host script would.
  py::dict namespace_;
  namespace_["__module__"] = "OrvintaMoCap";
  py::object cls = builtins.attr("type")(name, py::make_tuple(base), namespace_);
  // No __init__ of its own: the base class's constructor runs and nothing else.
  auto shared = std::make_shared<TcpCallbackHandlers>(std::move(handlers));

  auto add_method = [&cls](const char* method, auto&& body) {
    cls.attr(method) =
        py::cpp_function(std::forward<decltype(body)>(body), py::name(method), py::is_method(cls));
  };
  add_method("OnStatusChanged", [shared](py::object, py::object is_connected) {
    shared->on_status_changed(py::bool_(is_connected));
  });
  add_method("OnFailMessageReceived", [shared](py::object, py::object fail_message) {
    shared->on_fail_message(py::str(fail_message));
  });
  add_method("OnDataReceived", [shared](py::object) { shared->on_data_received(); });
  return cls;
}

TcpCallbackObject instantiate_tcp_callback(const py::object& callback_class) {
  return TcpCallbackObject(callback_class());
}

}  // namespace orvinta::host
