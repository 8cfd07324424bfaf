/*
 * Cuts lines and convex polygons to a rectangle before they are painted. A line is narrowed as a
 * parameter range in one pass, while a polygon goes through four cuts, each working on the outline
 * the last one left. Both refuse non-finite coordinates first, since the comparisons that follow
 * can't sort them to a side.
 */
#include "screen_clip.h"

#include <algorithm>
#include <cmath>

namespace orvinta::standin::logic {
namespace {

bool is_finite_point(const QPointF& p) {
  return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Sutherland-Hodgman, one side at a time: `keep(p)` says whether p lies on the
// inner side, `at(a, b)` where segment ab crosses it.
template <class Keep, class At>
QPolygonF cut_by(const QPolygonF& polygon, Keep keep, At at) {
  QPolygonF out;
  for (int i = 0; i < polygon.size(); ++i) {
    const QPointF& a = polygon[i];
    // The last corner pairs with the first, so the closing edge is cut too.
    const QPointF& b = polygon[(i + 1) % polygon.size()];
    if (keep(a)) out << a;
    // Added after `a` and before `b`, so the outline keeps its order.
    if (keep(a) != keep(b)) out << at(a, b);
  }
  return out;
}

// Called only for ends on different sides of x, so the divisor is never zero.
QPointF at_x(const QPointF& a, const QPointF& b, double x) {
  return {x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x())};
}
QPointF at_y(const QPointF& a, const QPointF& b, double y) {
  return {a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y};
}

}  // namespace

// A 100 by 50 widget gives the rectangle from (-100, -50), 300 wide and 150 high; negative sizes
// count as zero.
QRectF drawing_bounds(QSize widget) {
  const double w = std::max(widget.width(), 0), h = std::max(widget.height(), 0);
  return {-w, -h, 3 * w, 3 * h};
}

std::optional<QLineF> clipped_line(const QLineF& line, const QRectF& bounds) {
  if (!is_finite_point(line.p1()) || !is_finite_point(line.p2())) return std::nullopt;
  // Liang-Barsky: the segment p1 + t (p2 - p1), t in [0, 1], narrowed by each side.
  const double dx = line.dx(), dy = line.dy();
  double enter = 0, leave = 1;
  const double sides[4][2] = {{-dx, line.x1() - bounds.left()},
                              {dx, bounds.right() - line.x1()},
                              {-dy, line.y1() - bounds.top()},
                              {dy, bounds.bottom() - line.y1()}};
  for (const auto& [p, q] : sides) {
    if (p == 0) {
      if (q < 0) return std::nullopt;  // parallel to this side and outside it
      continue;
    }
    // Negative p means the line is heading in through this side, positive p out. From x = -10 to
    // 30 with the left side at 0, p = -40 and q = -10, so the line enters at t = 0.25, where x is
    // 0.
    const double t = q / p;
    if (p < 0)
      enter = std::max(enter, t);
    else
      leave = std::min(leave, t);
    if (enter > leave) return std::nullopt;
  }
  return QLineF(line.x1() + enter * dx, line.y1() + enter * dy, line.x1() + leave * dx,
                line.y1() + leave * dy);
}

QPolygonF clipped_polygon(const QPolygonF& polygon, const QRectF& bounds) {
  if (!std::all_of(polygon.begin(), polygon.end(), is_finite_point)) return {};
  QPolygonF out = polygon;
  const double left = bounds.left(), right = bounds.right(), top = bounds.top(),
               bottom = bounds.bottom();
  out = cut_by(
      out, [&](const QPointF& p) { return p.x() >= left; },
      [&](const QPointF& a, const QPointF& b) { return at_x(a, b, left); });
  out = cut_by(
      out, [&](const QPointF& p) { return p.x() <= right; },
      [&](const QPointF& a, const QPointF& b) { return at_x(a, b, right); });
  out = cut_by(
      out, [&](const QPointF& p) { return p.y() >= top; },
      [&](const QPointF& a, const QPointF& b) { return at_y(a, b, top); });
  out = cut_by(
      out, [&](const QPointF& p) { return p.y() <= bottom; },
      [&](const QPointF& a, const QPointF& b) { return at_y(a, b, bottom); });
  // Fewer than three corners enclose no area.
  return out.size() >= 3 ? out : QPolygonF();
}

}  // namespace orvinta::standin::logic
