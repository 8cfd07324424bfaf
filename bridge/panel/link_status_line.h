// The panel's status line: the link's state, rates and drops, redrawn by a
// timer of the panel's own. A layout without the line shows none.
#pragma once

namespace orvinta::panel {

// Starts the current panel's status line, if its layout has one.
void start_link_status_line();

}  // namespace orvinta::panel
