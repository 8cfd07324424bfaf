// The light: green only while good frames arrive at devices that drive an
// avatar, amber while up without them (or with every recent line dropped, or
// over devices that drive none) and while connecting, red for a
// failure, grey when down; and the wait before each reconnection attempt.
#include "core/link_light.h"

#include <gtest/gtest.h>

#include "core/reconnect_backoff.h"

namespace orvinta::stream {
namespace {

// Some rows differ in one input only, which shows its weight: with a frame 0.02 s old, Up is green
// when an avatar is driven and amber when none is; with no frame yet, 60 recent drops turn
// NoFrames into AllDropped.
TEST(link_light, follows_the_state_and_the_good_frames_of_the_last_second) {
  struct Case {
    const char* name;
    LinkState state;
    std::optional<double> since_frame;
    // Changes the reason only when the link is Up, drives an avatar and has no frame from the last
    // second: 30 drops beside a frame 0.5 s old leave the light green.
    long recent_drops;
    bool avatar_driven;
    LightColour colour;
    LightReason reason;
  };
  const Case cases[] = {
      {"frames_arrive", LinkState::Up, 0.02, 0, true, LightColour::Green, LightReason::Receiving},
      {"frames_arrive_among_drops", LinkState::Up, 0.5, 30, true, LightColour::Green,
       LightReason::Receiving},
      {"up_before_any_frame", LinkState::Up, std::nullopt, 0, true, LightColour::Amber,
       LightReason::NoFrames},
      {"stalled", LinkState::Up, 1.5, 0, true, LightColour::Amber, LightReason::NoFrames},
      {"every_recent_line_dropped", LinkState::Up, std::nullopt, 60, true, LightColour::Amber,
       LightReason::AllDropped},
      {"dropping_since_the_last_frame", LinkState::Up, 4.0, 60, true, LightColour::Amber,
       LightReason::AllDropped},
      {"connecting", LinkState::Connecting, std::nullopt, 0, true, LightColour::Amber,
       LightReason::Connecting},
      {"reconnecting", LinkState::Reconnecting, 9.0, 0, true, LightColour::Amber,
       LightReason::Connecting},
      {"failed", LinkState::Failed, std::nullopt, 0, true, LightColour::Red, LightReason::Failed},
      {"down_with_an_old_frame", LinkState::Down, 0.1, 0, true, LightColour::Grey,
       LightReason::Down},
      {"frames_arrive_at_no_avatar", LinkState::Up, 0.02, 0, false, LightColour::Amber,
       LightReason::NotDriven},
      {"no_frames_and_no_avatar", LinkState::Up, std::nullopt, 60, false, LightColour::Amber,
       LightReason::NotDriven},
      {"failed_over_no_avatar", LinkState::Failed, std::nullopt, 0, false, LightColour::Red,
       LightReason::Failed},
      {"down_over_no_avatar", LinkState::Down, std::nullopt, 0, false, LightColour::Grey,
       LightReason::Down},
  };
  for (const auto& c : cases) {
    LinkStats stats;
    stats.seconds_since_frame = c.since_frame;
    stats.recent_drops = c.recent_drops;
    const LinkLight light = link_light(c.state, stats, c.avatar_driven);
    EXPECT_EQ(light.colour, c.colour) << c.name;
    EXPECT_EQ(light.reason, c.reason) << c.name;
  }
}

// The drop at 0.1 is 0.9 s old when read at 1.0 and still counts; at 1.15 it is 1.05 s old and is
// out. By 2.5 even the one at 0.9 is 1.6 s old.
TEST(link_light, recent_drops_leave_the_window_as_frames_do) {
  LinkHealth health;
  health.reset(0.0);
  // All three carry line number 1 and still count as three: the tally goes by calls, not by
  // distinct lines.
  for (double at : {0.1, 0.2, 0.9}) health.count_drop(Drop{1, {DropCause::NotJson}, "x"}, at);
  health.count_drop(Drop{2, {DropCause::NotJson}, "x"});  // untimed: counted, not recent
  EXPECT_EQ(health.stats(1.0).recent_drops, 3);
  EXPECT_EQ(health.stats(1.15).recent_drops, 2);
  EXPECT_EQ(health.stats(2.5).recent_drops, 0);
  EXPECT_EQ(health.stats(2.5).dropped_lines, 4);
}

// Attempts count from 1, hence `attempt - 1` into the table. The fourth waits 0.5 * 8 = 4.0; the
// fifth would wait 8.0 and is held to 5.0, as are those after it.
TEST(reconnect_backoff, half_a_second_doubling_to_five) {
  const double expected[] = {0.5, 1.0, 2.0, 4.0, 5.0, 5.0, 5.0};
  for (int attempt = 1; attempt <= 7; ++attempt)
    EXPECT_DOUBLE_EQ(reconnect_delay_seconds(attempt), expected[attempt - 1]) << attempt;
  // The cap must hold far beyond the table, where plain doubling would give an enormous wait.
  EXPECT_DOUBLE_EQ(reconnect_delay_seconds(1000), kLongestRetrySeconds);
}

}  // namespace
}  // namespace orvinta::stream
