#include "host/python_errors.h"

#include <exception>

namespace orvinta::host {
namespace py = pybind11;

namespace {

// Turns the exception in flight into the pending Python error.
void set_python_error() {
  try {
    throw;
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (const py::builtin_exception& e) {
    e.set_error();
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  } catch (...) {
    PyErr_SetString(PyExc_RuntimeError, "unknown error");
  }
}

}  // namespace

void report_current_exception() noexcept {
  try {
    set_python_error();
  } catch (...) {
    return;
  }
  // PyErr_Display, unlike PyErr_Print, never exits on SystemExit.
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  if (traceback && value) PyException_SetTraceback(value, traceback);
  if (type) PyErr_Display(type, value, traceback);
  Py_XDECREF(type);
  Py_XDECREF(value);
  Py_XDECREF(traceback);
  PyErr_Clear();
}

}  // namespace orvinta::host
