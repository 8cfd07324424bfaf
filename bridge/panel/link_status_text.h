// The panel's status line: the link's state as a coloured dot, the frame
// rates, the drops and a silent stream, as rich text for a QLabel.
#pragma once

#include <QString>
#include <string>

#include "core/link_health.h"

namespace orvinta::panel {

// A stream up but silent for longer than this is said to be so.
inline constexpr double kSilentAfterSeconds = 0.5;

QString link_status_text(stream::LinkState state, const std::string& failure,
                         const stream::LinkStats& stats);

}  // namespace orvinta::panel
