// The panel's status line: a dot whose colour says whether good frames
// arrive, with words that say the same, the frame rates, the drops, why and
// when the last link ended and the retries, as rich text in a QLabel that a
// timer of the panel's own redraws, with the last take's report until the
// next capture starts. A layout without the line shows none.
#pragma once

#include <QLabel>

namespace orvinta::panel {

// Draws the link's state into `label` now and four times a second, for as
// long as the label lives. The label also carries what it shows as the
// properties "linkState", "light" and "reason" (the names of link_stats and
// of link_light), for style sheets and scripts.
void start_link_status_line(QLabel& label);

}  // namespace orvinta::panel
