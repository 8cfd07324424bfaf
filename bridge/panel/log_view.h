// The panel's log view: the one way the plug-in reports to the user.
#pragma once

#include <QTextEdit>
#include <string>

namespace orvinta::panel {

// Appends `message` unchanged as one entry of `log`, which keeps the last
// lines of a long session only.
void append_log_entry(QTextEdit& log, const std::string& message);

}  // namespace orvinta::panel
