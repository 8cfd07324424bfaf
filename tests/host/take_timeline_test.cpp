#include "take_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace orvinta::standin::app {
namespace {

// Samples at `rate` per second from `from` to `to`, each part in turn; read
// `clump` at a time, each clump when its last sample is due.
struct Run {
  double from, to, rate;
  int clump = 1;
};
std::vector<BodySample> samples(std::initializer_list<Run> runs) {
  std::vector<BodySample> out;
  for (const Run& run : runs) {
    const auto count = static_cast<long>(std::lround((run.to - run.from) * run.rate));
    for (long i = 0; i < count; ++i) {
      const long due = std::min(i / run.clump * run.clump + run.clump - 1, count - 1);
      out.push_back({run.from + static_cast<double>(due) / run.rate, {}});
    }
  }
  return out;
}

// The file's frame time is the stream's steady rate, whatever gaps and
// bursts the take went through.
TEST(take_timeline, frame_time_is_the_steady_rate) {
  const struct {
    const char* name;
    std::vector<BodySample> samples;
    double frame_time;
  } cases[] = {
      {"three samples: their mean", {{0.0, {}}, {0.04, {}}, {0.08, {}}}, 0.04},
      {"one sample", {{1.0, {}}}, 1.0 / 30},
      {"two at once", {{1.0, {}}, {1.0, {}}}, 1.0 / 30},
      {"10 s at 30 fps", samples({{0, 10, 30}}), 1.0 / 30},
      {"60 s at 29.97 fps", samples({{0, 60, 29.97}}), 1.0 / 29.97},
      {"10 s at 120 fps, read in clumps of 5", samples({{0, 10, 120, 5}}), 1.0 / 120},
      {"faster than any device", samples({{0, 5, 5000}}), 1.0 / 240},
      {"a 15 s stall, then a burst", samples({{0, 5, 120}, {20, 20.5, 3600}, {20.5, 25, 120}}),
       1.0 / 120},
      {"a burst longer than the steady part",
       samples({{0, 3, 60}, {10, 10.9, 2000}, {10.9, 14, 60}}), 1.0 / 60},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(logic::frame_time(c.samples), c.frame_time, 1e-3 * c.frame_time) << c.name;
}

// A steady stream keeps every frame, once and in order; a gap holds the pose
// before it.
TEST(take_timeline, steady_frames_stay_and_a_gap_holds_the_pose) {
  const std::vector<BodySample> steady = samples({{0, 4, 60}});
  const logic::BodyTimeline kept = logic::body_timeline(steady);
  ASSERT_EQ(kept.frames.size(), steady.size());
  for (std::size_t i = 0; i < steady.size(); ++i) EXPECT_EQ(kept.frames[i], &steady[i]);

  const std::vector<BodySample> stalled = samples({{0, 3, 60}, {8, 11, 60}});
  const logic::BodyTimeline held = logic::body_timeline(stalled);
  ASSERT_NEAR(held.frame_time, 1.0 / 60, 1e-6);
  EXPECT_NEAR(held.frames.size() * held.frame_time, 11.0, logic::kTimelineSlack + held.frame_time);
  const BodySample* before_gap = &stalled[3 * 60 - 1];
  const auto frame_at = [&](double t) { return held.frames[static_cast<std::size_t>(t * 60)]; };
  EXPECT_EQ(frame_at(3.5), before_gap);
  EXPECT_EQ(frame_at(7.5), before_gap);
  EXPECT_NEAR(frame_at(9.0)->time_s, 9.0, logic::kTimelineSlack + held.frame_time);
}

}  // namespace
}  // namespace orvinta::standin::app
