// Widget-pixel shapes cut to the area a paint can reach. A point far from the
// camera's view projects millions of pixels away: cut first, the picture's
// cost and its integer rectangles stay bounded.
#pragma once

#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <optional>

namespace orvinta::standin::logic {

// The widget and as much again on every side: what may still show through
// line caps and antialiasing, with room to spare.
QRectF drawing_bounds(QSize widget);

// The part of `line` inside `bounds`; none when it misses them or a coordinate
// is not finite.
std::optional<QLineF> clipped_line(const QLineF& line, const QRectF& bounds);

// The part of a convex `polygon` inside `bounds`; empty when it misses them or
// a coordinate is not finite.
QPolygonF clipped_polygon(const QPolygonF& polygon, const QRectF& bounds);

}  // namespace orvinta::standin::logic
