// The panel's status line: a dot whose colour says whether good frames
// arrive, with words that say the same, the frame rates, the drops, why and
// when the last link ended and the reconnection, as rich text for a QLabel.
#pragma once

#include <QString>

#include "core/link_health.h"
#include "state/link_record.h"
#include "state/set_up_record.h"

namespace orvinta::panel {

// `stats` is link.health's at `now` (on link_clock()); `set_up` says whether
// the frames drive an avatar.
QString link_status_text(const LinkRecord& link, const stream::LinkStats& stats, double now,
                         const SetUpRecord& set_up);

}  // namespace orvinta::panel
