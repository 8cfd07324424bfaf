// The host's embedded Python: RLPy built in, Python's sys.stdout and
// sys.stderr routed to the Python console, and the plug-in loader.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orvinta::standin::app {

// Receives everything Python writes; `error` is true for sys.stderr.
using ConsoleSink = std::function<void(std::string_view text, bool error)>;

// Replaces sys.stdout and sys.stderr by streams that write to `sink` and to
// the process's own stdout and stderr. Needs the interpreter running.
void install_console_streams(ConsoleSink sink);

// What the host's loader does: puts `plugin_dir` first on sys.path, imports
// `main` and calls its initialize_plugin(). An error is reported as a
// traceback on sys.stderr and gives false; nothing is thrown.
bool load_plugin(const std::string& plugin_dir);

// Runs `code` in __main__; errors as for load_plugin.
bool run_python(const std::string& code);

// The bridge's state value `name` (such as "connected" or "do_mocap") as a
// truth value; false while the bridge module is not loaded or has no such value.
bool plugin_flag(const char* name);

// The plug-in's link state as scripts read it (link_stats["state"]: "down",
// "up", "reconnecting", ...); empty while the bridge module is not loaded.
std::string plugin_link_state();

}  // namespace orvinta::standin::app
