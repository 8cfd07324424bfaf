#include "host/python_errors.h"

#include <exception>
#include <new>

#include "host/bridge_errors.h"

namespace orvinta::host {
namespace py = pybind11;

namespace {

// Whether `error` is one of the bridge's own; if so, it is now the pending
// Python error.
bool set_bridge_error(const std::exception& error) {
  if (dynamic_cast<const InvalidValue*>(&error))
    PyErr_SetString(PyExc_ValueError, error.what());
  else if (dynamic_cast<const OutOfRange*>(&error))
    PyErr_SetString(PyExc_IndexError, error.what());
  else
    return false;
  return true;
}

}  // namespace

void set_python_error(PyObject* other_error_type) {
  try {
    throw;
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (const py::builtin_exception& e) {
    e.set_error();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    if (!set_bridge_error(e)) PyErr_SetString(other_error_type, e.what());
  } catch (...) {
    PyErr_SetString(other_error_type, "unknown error");
  }
}

// By value: the signature pybind11 gives its translators.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void translate_bridge_errors(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    if (!set_bridge_error(e)) throw;
  }
}

void report_current_exception() noexcept {
  try {
    set_python_error(PyExc_RuntimeError);
  } catch (...) {
    return;
  }
  // PyErr_Display, unlike PyErr_Print, never exits on SystemExit.
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  // A pending error may hold just a type and a text; the traceback can only be attached to a real
  // exception instance.
  PyErr_NormalizeException(&type, &value, &traceback);
  if (traceback && value) PyException_SetTraceback(value, traceback);
  if (type) PyErr_Display(type, value, traceback);
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(traceback);
  PyErr_Clear();
}

}  // namespace orvinta::host
