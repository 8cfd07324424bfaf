// The panel's status line: a dot whose colour says whether good frames
// arrive, with words that say the same, the frame rates, the drops, why and
// when the last link ended and the retries, as rich text in a QLabel that a
// timer of the panel's own redraws. A layout without the line shows none.
#pragma once

#include <QLabel>
#include <QString>

#include "core/link_life.h"

namespace orvinta::panel {

// `stats` is link.health()'s at `now` (on link_clock()); `recording_ended`:
// a recording ended with the link, and no capture started since.
QString link_status_text(const stream::LinkLife& link, const stream::LinkStats& stats, double now,
                         bool recording_ended);

// Draws the link's state into `label` now and four times a second, for as
// long as the label lives. The label also carries what it shows as the
// properties "linkState", "light" and "reason" (the names of link_stats and
// of link_light), for style sheets and scripts.
void start_link_status_line(QLabel& label);

}  // namespace orvinta::panel
