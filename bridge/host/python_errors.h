// How an error is reported where no Python caller can take it (a Qt slot, a
// host notification): as a traceback on sys.stderr, the way the runtime
// reports an error raised in a slot. A library of its own, so that the
// stand-in host reports errors the same way without linking the bridge.
#pragma once

#include <pybind11/pybind11.h>

#include <exception>
#include <utility>

namespace orvinta::host {

// Turns the exception in flight into the pending Python error: a Python error
// as it was, pybind11's built-in ones and the bridge's own (bridge_errors.h)
// as their Python kind, std::bad_alloc as MemoryError, any other as
// `other_error_type` with the exception's text. Call it inside a catch block.
void set_python_error(PyObject* other_error_type);

// The same for a call from Python into the module: the bridge's own errors
// reach the caller as their Python kind; anything else is left to pybind11.
void translate_bridge_errors(std::exception_ptr error);

// Prints the exception in flight as a traceback on sys.stderr. Never throws,
// and never exits, not even on SystemExit.
void report_current_exception() noexcept;

// Runs `body` as a Qt slot: takes the GIL first, and no exception ever leaves
// into Qt.
template <class Body>
void run_slot(Body&& body) noexcept {
  try {
    pybind11::gil_scoped_acquire gil;
    try {
      std::forward<Body>(body)();
    } catch (...) {
      report_current_exception();
    }
  } catch (...) {
    // The GIL could not be taken: there is no runtime left to report to.
  }
}

}  // namespace orvinta::host
