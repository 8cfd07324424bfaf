// A link's tally: rates over the last second, drops and the silence since the
// last frame, with the time passed in.
#include "core/link_health.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvinta::core {
namespace {

// A drop's `at` only places it among the other events: the test below hands count_drop no time, so
// the 0.1 and 0.3 in drops_are_not_frames never reach the tally.
struct Event {
  double at;
  enum { Body, Face, Dropped } what;
};

struct HealthCase {
  const char* name;
  std::vector<Event> events;
  double now;
  double body_fps, face_fps;
  long body_frames, face_frames, dropped;
  // Empty while no frame has come at all, which differs from 0.0, a frame arriving exactly at
  // `now`.
  std::optional<double> silent_for;
};

// Covers `from` exclusive to `to` inclusive, so two runs can meet without a doubled frame:
// steady(0, 2, 60) ends at 2.0 and steady(2, 3, 10) begins at 2.1. Each time is computed from k,
// not summed, so no rounding error builds up.
std::vector<Event> steady(double from, double to, double rate, decltype(Event::what) what) {
  std::vector<Event> events;
  // One frame at the end of each period: `rate` of them in every second up to `to`.
  for (int k = 1; from + k / rate <= to; ++k) events.push_back({from + k / rate, what});
  return events;
}

// Merges by time so the tally is fed in order of arrival. The stable sort keeps `a` before `b` at
// equal times, such as the body frame at 2/60 and the face frame at 1/30.
std::vector<Event> joined(std::vector<Event> a, const std::vector<Event>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::stable_sort(a.begin(), a.end(), [](auto& x, auto& y) { return x.at < y.at; });
  return a;
}

// The window leaves out a frame exactly one second old. In rate_follows_a_slowdown 120 frames come
// up to 2.0 and 10 more up to 3.0: the total is 130, but the rate read at 3.0 is 10, not 11.
TEST(link_health, counts_rates_over_the_last_second_and_the_silence_after) {
  const HealthCase cases[] = {
      {"nothing_yet", {}, 5.0, 0, 0, 0, 0, 0, std::nullopt},
      {"steady_sixty_and_thirty",
       joined(steady(0, 3, 60, Event::Body), steady(0, 3, 30, Event::Face)), 3.0, 60, 30, 180, 90,
       0, 0.0},
      {"rate_follows_a_slowdown",
       joined(steady(0, 2, 60, Event::Body), steady(2, 3, 10, Event::Body)), 3.0, 10, 0, 130, 0, 0,
       0.0},
      {"silent_stream_keeps_totals_and_drops_to_zero", steady(0, 1, 50, Event::Face), 4.5, 0, 0, 0,
       50, 0, 3.5},
      {"drops_are_not_frames",
       {{0.1, Event::Dropped}, {0.2, Event::Body}, {0.3, Event::Dropped}},
       0.5,
       1,
       0,
       1,
       0,
       2,
       0.3},
  };
  for (const auto& c : cases) {
    LinkHealth health;
    long line = 0;
    for (const auto& e : c.events) {
      ++line;
      if (e.what == Event::Dropped)
        health.count_drop(Drop{static_cast<std::uint64_t>(line), {DropCause::NotJson}, "x"});
      else
        health.count_frame(e.what == Event::Face ? FrameKind::Face : FrameKind::Body, e.at);
    }
    const LinkStats s = health.stats(c.now);
    EXPECT_DOUBLE_EQ(s.body_fps, c.body_fps) << c.name;
    EXPECT_DOUBLE_EQ(s.face_fps, c.face_fps) << c.name;
    EXPECT_EQ(s.body_frames, c.body_frames) << c.name;
    EXPECT_EQ(s.face_frames, c.face_frames) << c.name;
    EXPECT_EQ(s.dropped_lines, c.dropped) << c.name;
    // Stops the test here, before an empty optional could be dereferenced below.
    ASSERT_EQ(s.seconds_since_frame.has_value(), c.silent_for.has_value()) << c.name;
    if (c.silent_for) {
      EXPECT_NEAR(*s.seconds_since_frame, *c.silent_for, 1e-9) << c.name;
      EXPECT_NEAR(s.seconds_silent, *c.silent_for, 1e-9) << c.name;
    }
  }
}

TEST(link_health, last_drop_names_its_line_and_reset_starts_over) {
  LinkHealth health;
  health.count_frame(FrameKind::Body, 1.0);
  health.count_drop(Drop{12, {DropCause::NotJson}, "{"});
  health.count_drop(
      Drop{1204, {.cause = DropCause::WrongCount, .count = 353, .expected = 354}, "{}"});
  EXPECT_EQ(health.stats(1.5).last_drop, "line 1204: 353 values, 354 expected");
  EXPECT_EQ(health.stats(1.5).dropped_lines, 2);
  // With no frame since the reset, the silence runs from the reset itself: 1.5 - 1.25 gives 0.25,
  // while seconds_since_frame is empty.
  health.reset(1.25);
  const LinkStats s = health.stats(1.5);
  EXPECT_DOUBLE_EQ(s.seconds_silent, 0.25);
  EXPECT_EQ(s.last_drop, "");
  EXPECT_EQ(s.dropped_lines, 0);
  EXPECT_EQ(s.body_frames, 0);
  EXPECT_EQ(s.body_fps, 0);
  EXPECT_FALSE(s.seconds_since_frame);
}

// What the host refused is its own tally: no frame, no dropped line, but the
// server is not silent either.
TEST(link_health, host_refusals_are_apart_from_frames_and_drops) {
  LinkHealth health;
  health.reset(0.0);
  health.count_frame(FrameKind::Body, 0.5);
  // The refusal at 2.0 restarts seconds_silent but not seconds_since_frame: read at 2.25 they are
  // 0.25 and 1.75. Of the host's text, only the first line is expected in the message.
  health.count_host_refusal(7, "RuntimeError: device busy\nTraceback...", 2.0);
  const LinkStats s = health.stats(2.25);
  EXPECT_EQ(s.host_refused_frames, 1);
  EXPECT_EQ(s.last_host_refusal, "line 7: host refused the frame: RuntimeError: device busy");
  EXPECT_EQ(s.body_frames, 1);
  EXPECT_EQ(s.dropped_lines, 0);
  EXPECT_EQ(s.last_drop, "");
  EXPECT_DOUBLE_EQ(s.body_fps, 0);
  EXPECT_NEAR(*s.seconds_since_frame, 1.75, 1e-9);
  EXPECT_NEAR(s.seconds_silent, 0.25, 1e-9);
}

}  // namespace
}  // namespace orvinta::core
