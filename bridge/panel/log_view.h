// The panel's log view: the one way the plug-in reports to the user.
#pragma once

#include <string>

namespace orvinta::panel {

// Appends `message` unchanged as one entry; dropped when there is no log view.
void show_log(const std::string& message);

// Empties the log view, if there is one.
void clear_log();

}  // namespace orvinta::panel
