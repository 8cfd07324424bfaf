#include "repaint_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

namespace orvinta::standin::app {
namespace {

using Clock = logic::RepaintPacer::Clock;
using Ms = std::chrono::duration<double, std::milli>;

Clock::time_point at(double ms) {
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(Ms(ms)));
}

struct Stream {
  double body_fps, face_fps;  // face frames come halfway between body frames
  double jitter_ms;           // each frame comes up to this early or late
};

struct Arrival {
  double ms;
  bool body;
};

std::vector<Arrival> arrivals(const Stream& stream, double seconds) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> jitter(-stream.jitter_ms, stream.jitter_ms);
  std::vector<Arrival> all;
  for (int k = 0; k < seconds * stream.body_fps; ++k)
    all.push_back({k * 1000 / stream.body_fps + jitter(random), true});
  for (int k = 0; k < seconds * stream.face_fps; ++k)
    all.push_back({(k + 0.5) * 1000 / stream.face_fps + jitter(random), false});
  std::sort(all.begin(), all.end(), [](const Arrival& a, const Arrival& b) { return a.ms < b.ms; });
  return all;
}

// The host's side: a frame repaints at once or starts a single-shot timer of
// whole milliseconds, which fires a little late; frames that come while it
// runs join its repaint.
std::vector<double> repaint_times(const std::vector<Arrival>& frames, double screen_hz) {
  constexpr double kTimerLateMs = 0.3;
  logic::RepaintPacer pacer(std::chrono::duration_cast<Clock::duration>(Ms(1000 / screen_hz)));
  std::vector<double> repaints;
  const auto repaint = [&](double ms) {
    repaints.push_back(ms);
    pacer.repainted(at(ms));
  };
  std::optional<double> timer_fires;
  for (const Arrival& frame : frames) {
    if (timer_fires && *timer_fires <= frame.ms) {
      repaint(*timer_fires);
      timer_fires.reset();
    }
    if (timer_fires) continue;
    const Clock::duration wait = pacer.wait_at(at(frame.ms));
    if (wait == Clock::duration::zero())
      repaint(frame.ms);
    else
      timer_fires = frame.ms + std::ceil(Ms(wait).count()) + kTimerLateMs;
  }
  return repaints;
}

// Body frames that were replaced by the next one before any repaint showed them.
int unshown_body_frames(const std::vector<Arrival>& frames, const std::vector<double>& repaints) {
  std::vector<double> body;
  for (const Arrival& frame : frames)
    if (frame.body) body.push_back(frame.ms);
  int unshown = 0;
  for (std::size_t k = 0; k + 1 < body.size(); ++k) {
    const auto next = std::lower_bound(repaints.begin(), repaints.end(), body[k]);
    if (next == repaints.end() || *next >= body[k + 1]) ++unshown;
  }
  return unshown;
}

// Frames 16.7 ms apart on a 60 Hz screen once read as too soon, and every
// other one waited for the next: the viewport moved at half the stream's rate.
TEST(repaint_pacer, shows_every_frame_up_to_the_screens_rate) {
  constexpr double kSeconds = 10;
  const struct {
    const char* stream_name;
    Stream stream;
    double screen_hz;
    double least_repaints_per_s;
    bool every_body_frame;
  } cases[] = {
      {"60 body frames a second", {60, 0, 0}, 60, 59, true},
      {"60 body and 60 face frames", {60, 60, 0}, 60, 59, true},
      {"60 and 60 with 1.5 ms of jitter", {60, 60, 1.5}, 60, 59, true},
      {"30 body and 60 face frames", {30, 60, 0.5}, 60, 59, true},
      {"120 body frames on a 144 Hz screen", {120, 60, 0.5}, 144, 120, true},
      {"120 body frames on a 60 Hz screen", {120, 60, 0.5}, 60, 59, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stream_name);
    const auto frames = arrivals(c.stream, kSeconds);
    const auto repaints = repaint_times(frames, c.screen_hz);
    EXPECT_LE(repaints.size(), c.screen_hz * kSeconds + 1);
    EXPECT_GE(repaints.size(), c.least_repaints_per_s * kSeconds);
    if (c.every_body_frame) {
      EXPECT_EQ(unshown_body_frames(frames, repaints), 0);
    }
  }
}

// After a pause the first frame shows at once; one that comes soon after a
// repaint waits for the end of the refresh it came in.
TEST(repaint_pacer, waits_only_within_a_refresh_of_the_last_repaint) {
  logic::RepaintPacer pacer(std::chrono::milliseconds(16));
  EXPECT_EQ(pacer.wait_at(at(0)), Clock::duration::zero());
  pacer.repainted(at(0));
  EXPECT_EQ(pacer.wait_at(at(4)), std::chrono::milliseconds(10));  // two of the 16 may come early
  EXPECT_EQ(pacer.wait_at(at(14)), Clock::duration::zero());
  pacer.repainted(at(500));
  EXPECT_EQ(pacer.wait_at(at(1000)), Clock::duration::zero());
}

}  // namespace
}  // namespace orvinta::standin::app
