// The viewport's bounds on what it draws: any finite number a server sends
// becomes a point a float holds, and any shape is cut to what a paint reaches.
#include "drawable_range.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "frame_convention.h"
#include "screen_clip.h"

namespace orvinta::standin::app {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();

TEST(drawable_blocks, positions_held_in_reach_and_angles_within_a_turn) {
  // Each value goes in as x, the first of the block's six numbers; past the reach it stops at
  // kDrawnReach with its sign kept, and NaN becomes 0.
  const struct {
    double sent, drawn;
  } positions[] = {{12.5, 12.5},
                   {1e9, logic::kDrawnReach},
                   {-1e300, -logic::kDrawnReach},
                   {kMax, logic::kDrawnReach},
                   {kNaN, 0}};
  const logic::FrameConvention convention;
  for (const auto& p : positions) {
    const std::vector<double> drawn = logic::drawable_blocks({p.sent, 0, 0, 0, 0, 0}, convention);
    EXPECT_EQ(drawn[0], p.drawn) << p.sent;
  }
  // The same rotation, one turn at most: what the viewport draws is what was sent.
  for (const double angle : {30.0, -359.0, 725.0, -1e6 - 30, 1e300, kMax}) {
    const std::vector<double> drawn =
        logic::drawable_blocks({0, 0, 0, angle, angle, angle}, convention);
    for (int a = 3; a < 6; ++a) EXPECT_LT(std::abs(drawn[a]), 360.0) << angle;
    // Floats near 1e7 lie a whole degree apart, so for 1e300 and kMax only the range is checked,
    // not the rotation.
    if (std::abs(angle) < 1e7) {
      const QQuaternion sent = logic::local_rotation(convention, {angle, angle, angle});
      const QQuaternion shown = logic::local_rotation(convention, {drawn[3], drawn[4], drawn[5]});
      // 725 and 5 degrees are one rotation, but taking off an odd number of turns flips the
      // quaternion's sign, so the dot product may come out as -1.
      EXPECT_NEAR(std::abs(QQuaternion::dotProduct(sent, shown)), 1.0, 1e-5) << angle;
    }
  }
  EXPECT_EQ(logic::drawable_blocks({0, 0, 0, kNaN, 0, 0}, convention)[3], 0.0);
}

TEST(screen_clip, lines_are_cut_to_the_bounds) {
  const QRectF bounds(0, 0, 100, 50);
  // The line past a corner follows y = x - 110: it crosses y = 0 at x = 110, outside the bounds,
  // though its bounding box overlaps them. The far diagonal enters at the origin and leaves at
  // (50, 50), where y reaches the height.
  const struct {
    const char* name;
    QLineF line;
    std::optional<QLineF> cut;
  } cases[] = {
      {"inside", {10, 10, 90, 40}, QLineF(10, 10, 90, 40)},
      {"through both sides", {-100, 25, 200, 25}, QLineF(0, 25, 100, 25)},
      {"from inside to far away", {50, 25, 50, 1e12}, QLineF(50, 25, 50, 50)},
      {"far on both ends, across", {-1e15, -1e15, 1e15, 1e15}, QLineF(0, 0, 50, 50)},
      {"beside", {-10, -10, -10, 80}, std::nullopt},
      {"past a corner", {90, -20, 120, 10}, std::nullopt},
      {"not a number", {0, 0, kNaN, 10}, std::nullopt},
      {"infinite", {0, 0, std::numeric_limits<double>::infinity(), 10}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto cut = logic::clipped_line(c.line, bounds);
    ASSERT_EQ(cut.has_value(), c.cut.has_value()) << c.name;
    if (!cut) continue;
    // Doubles near 1e15 are 0.125 apart, so a cut computed by stepping from the far end can miss
    // this tolerance.
    EXPECT_NEAR(cut->x1(), c.cut->x1(), 1e-6) << c.name;
    EXPECT_NEAR(cut->y1(), c.cut->y1(), 1e-6) << c.name;
    EXPECT_NEAR(cut->x2(), c.cut->x2(), 1e-6) << c.name;
    EXPECT_NEAR(cut->y2(), c.cut->y2(), 1e-6) << c.name;
  }
}

TEST(screen_clip, polygons_are_cut_to_the_bounds) {
  const QRectF bounds(0, 0, 100, 100);
  const QPolygonF inside({{10, 10}, {90, 10}, {50, 90}});
  EXPECT_EQ(logic::clipped_polygon(inside, bounds), inside);
  // A floor whose far corners project millions of pixels away.
  const QPolygonF huge({{-1e9, 50}, {1e9, 50}, {1e9, 1e9}, {-1e9, 1e9}});
  const QPolygonF cut = logic::clipped_polygon(huge, bounds);
  ASSERT_FALSE(cut.isEmpty());
  // What is left of the floor runs from y = 50 down to the bottom edge at 100, across the full
  // width.
  EXPECT_EQ(cut.boundingRect(), QRectF(0, 50, 100, 50));
  EXPECT_TRUE(
      logic::clipped_polygon(QPolygonF({{200, 200}, {300, 200}, {250, 300}}), bounds).isEmpty());
  EXPECT_TRUE(
      logic::clipped_polygon(QPolygonF({{10, 10}, {kNaN, 10}, {50, 90}}), bounds).isEmpty());
  // One view size is added on every side: x runs from -640 to 1280, a width of 3 * 640 = 1920.
  EXPECT_EQ(logic::drawing_bounds(QSize(640, 480)), QRectF(-640, -480, 1920, 1440));
}

}  // namespace
}  // namespace orvinta::standin::app
