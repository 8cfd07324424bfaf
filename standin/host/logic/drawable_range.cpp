/*
 * Bounds bone blocks and points before drawing, working on copies so the caller's values stay as
 * they were.
 */
#include "drawable_range.h"

#include <algorithm>
#include <cmath>

namespace orvinta::standin::logic {
namespace {

// NaN is tested first because clamp would pass it on; an infinity ends at the limit.
double held_within(double value, double reach) {
  return std::isnan(value) ? 0.0 : std::clamp(value, -reach, reach);
}

// fmod keeps the sign: with a turn of 360, -450 becomes -90.
double within_one_turn(double angle, double turn) {
  if (!std::isfinite(angle)) return 0.0;
  return std::abs(angle) < turn ? angle : std::fmod(angle, turn);
}

}  // namespace

std::vector<double> drawable_blocks(const std::vector<double>& blocks,
                                    const FrameConvention& convention) {
  // Limits are in device units: at 100 cm per unit, reach is 1000.
  const double reach = kDrawnReach / std::max(convention.cm_per_unit, 1e-9);
  const double turn = 360.0 / std::max(convention.degrees_per_unit, 1e-9);
  std::vector<double> drawable(blocks);
  for (std::size_t i = 0; i < drawable.size(); ++i)
    drawable[i] = i % 6 < 3 ? held_within(drawable[i], reach) : within_one_turn(drawable[i], turn);
  return drawable;
}

QVector3D drawable_point(const QVector3D& point) {
  const auto held = [](float v) { return static_cast<float>(held_within(v, kDrawnReach)); };
  return {held(point.x()), held(point.y()), held(point.z())};
}

}  // namespace orvinta::standin::logic
