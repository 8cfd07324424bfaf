#include "host/tcp_callback.h"

#include <pybind11/eval.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "host/python_errors.h"

namespace orvinta::host {
namespace {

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

using SharedHandlers = std::shared_ptr<TcpCallbackHandlers>;
constexpr const char* kHandlersCapsule = "orvinta.tcp_callback_handlers";

PyObject* run_data_received(PyObject* capsule, PyObject* /*no arguments*/) {
  auto* handlers = static_cast<SharedHandlers*>(PyCapsule_GetPointer(capsule, kHandlersCapsule));
  if (!handlers) return nullptr;
  try {
    (*handlers)->on_data_received();
    Py_RETURN_NONE;
  } catch (...) {
    set_python_error(PyExc_RuntimeError);
    return nullptr;
  }
}

PyMethodDef data_received_method{"_on_data_received", run_data_received, METH_NOARGS, nullptr};

// The data notification comes every frame: a plain built-in function, without
// pybind11's dispatch (its argument vectors, overload walk and casts), which
// costs most when the host's own work between frames has pushed it out of the
// caches.
py::object data_received_function(const SharedHandlers& handlers) {
  auto* held = new SharedHandlers(handlers);
  PyObject* capsule = PyCapsule_New(held, kHandlersCapsule, [](PyObject* self) {
    delete static_cast<SharedHandlers*>(PyCapsule_GetPointer(self, kHandlersCapsule));
  });
  if (!capsule) {
    delete held;
    throw py::error_already_set();
  }
  const auto owner = py::reinterpret_steal<py::object>(capsule);
  PyObject* function = PyCFunction_New(&data_received_method, owner.ptr());
  if (!function) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(function);
}

}  // namespace

TcpCallbackClass define_tcp_callback_class(const char* name, TcpCallbackHandlers handlers) {
  const py::object base = py::module_::import("RLPy").attr("RTcpCallback");
  auto shared = std::make_shared<TcpCallbackHandlers>(std::move(handlers));

  py::dict scope;
  scope["__builtins__"] = py::module_::import("builtins");
  scope["_on_status_changed"] = py::cpp_function([shared](const py::object& is_connected) {
    shared->on_status_changed(py::bool_(is_connected));
  });
  scope["_on_fail_message"] = py::cpp_function(
      [shared](const py::object& fail_message) { shared->on_fail_message(py::str(fail_message)); });
  scope["_on_data_received"] = data_received_function(shared);
  py::exec(kForwarders, scope);

  // No __init__ of its own: the base class's constructor runs and nothing else.
  py::dict members;
  members["__module__"] = "OrvintaMoCap";
  for (const char* method : {"OnStatusChanged", "OnFailMessageReceived", "OnDataReceived"})
    members[method] = scope[method];
  return TcpCallbackClass(
      py::module_::import("builtins").attr("type")(name, py::make_tuple(base), members));
}

TcpCallbackObject TcpCallbackClass::instantiate() const {
  if (is_none()) throw std::runtime_error("the callback class is not defined yet");
  return TcpCallbackObject(obj_());
}

}  // namespace orvinta::host
