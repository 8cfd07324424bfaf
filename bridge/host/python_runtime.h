// The host's Python runtime as the bridge uses it: its console and its way of
// reporting an error that leaves a Qt slot.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>
#include <utility>

namespace orvinta::host {

// One line on the host's script console (Python's sys.stdout).
void console_line(std::string_view line);

// The directory of the loaded module's own file.
std::string module_directory(const char* module_name);

// Prints the exception in flight as a traceback on sys.stderr, the way the
// runtime reports an error raised in a slot. Never throws.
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
