// The panel's status line: the link's state, rates and drops, and the last
// take's report until the next capture, redrawn by a timer of the panel's
// own. A layout without the line shows none.
#pragma once

#include <QLabel>

namespace orvinta::panel {

// Draws the link's state into `label` now and four times a second, for as
// long as the label lives.
void start_link_status_line(QLabel& label);

}  // namespace orvinta::panel
