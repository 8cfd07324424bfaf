// One run of the host: the window, the plug-in loaded into it, and (headless
// or when asked) the script, ending with the summary.
#pragma once

#include "host_options.h"

namespace orvinta::standin::app {

// Needs the QApplication and the interpreter; returns the exit code.
int run_host(const HostOptions& options, bool headless);

}  // namespace orvinta::standin::app
