// The host's Python runtime as the bridge uses it: its console, the module's
// folder, and (from python_errors.h) its way of reporting an error that leaves
// a Qt slot.
#pragma once

#include <string>
#include <string_view>

#include "host/python_errors.h"

namespace orvinta::host {

// One line on the host's script console (Python's sys.stdout).
void console_line(std::string_view line);

// The directory of the loaded module's own file.
std::string module_directory(const char* module_name);

}  // namespace orvinta::host
