// What the viewport can draw: a server may send any finite number, and the
// viewport must still draw in bounded time and in the range of a float. Only
// the picture is bounded; the devices and the take keep what was sent.
#pragma once

#include <QVector3D>
#include <vector>

#include "frame_convention.h"

namespace orvinta::standin::logic {

// Farthest from the origin a drawn point lies, cm: 1 km, far beyond any stage.
inline constexpr float kDrawnReach = 1e5f;

// The bone blocks with each position held within kDrawnReach and each angle
// brought within one turn (the same rotation); a value that is not a number
// draws as 0.
std::vector<double> drawable_blocks(const std::vector<double>& blocks,
                                    const FrameConvention& convention);

// The point with each coordinate held within kDrawnReach; NaN draws as 0.
QVector3D drawable_point(const QVector3D& point);

}  // namespace orvinta::standin::logic
