// A link's life: its turns, the retries' waits and the light (green only
// while good frames arrive at devices that drive an avatar), with the time
// passed in, so no test waits a real second.
#include "core/link_life.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvinta::core {
namespace {

// The state decides first, then whether an avatar is driven, then the frames, then the drops. So
// Failed is red even with no avatar, an Up link with no avatar is NotDriven even with 60 recent
// drops, and a frame 0.5 s old keeps the light green in spite of 30 drops.
TEST(link_light, follows_the_state_and_the_good_frames_of_the_last_second) {
  struct Case {
    const char* name;
    LinkState state;
    // Empty when no frame has arrived. In the Up cases 0.5 still counts as receiving and 1.5 no
    // longer does; a Down link is grey even with a frame 0.1 s old.
    std::optional<double> since_frame;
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
      {"idle", LinkState::Idle, std::nullopt, 0, true, LightColour::Grey, LightReason::Down},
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
    // Filled by hand, so the light is checked apart from how LinkHealth works out its numbers.
    LinkStats stats;
    stats.seconds_since_frame = c.since_frame;
    stats.recent_drops = c.recent_drops;
    const LinkLight light = link_light(c.state, stats, c.avatar_driven);
    EXPECT_EQ(light.colour, c.colour) << c.name;
    EXPECT_EQ(light.reason, c.reason) << c.name;
  }
}

TEST(link_light, recent_drops_leave_the_window_as_frames_do) {
  LinkHealth health;
  health.reset(0.0);
  for (double at : {0.1, 0.2, 0.9}) health.count_drop(Drop{1, {DropCause::NotJson}, "x"}, at);
  health.count_drop(Drop{2, {DropCause::NotJson}, "x"});  // untimed: counted, not recent
  EXPECT_EQ(health.stats(1.0).recent_drops, 3);
  EXPECT_EQ(health.stats(1.15).recent_drops, 2);
  EXPECT_EQ(health.stats(2.5).recent_drops, 0);
  EXPECT_EQ(health.stats(2.5).dropped_lines, 4);
}

TEST(link_light, bytes_without_a_line_end_are_named_once_they_keep_coming_for_a_second) {
  const std::string kb(1000, 'x');
  struct Case {
    const char* name;
    std::vector<std::pair<double, std::string>> items;  // arrival time, bytes
    double now;
    // What the stats report, not what is pending: 0 is expected for the seven bytes held at 0.5,
    // and for the single byte that follows the line end at 1.2.
    std::size_t unended;
    LightReason reason;
  };
  const Case cases[] = {
      {"a line cut by an item's end", {{0.0, "{\"type\""}}, 0.5, 0, LightReason::NoFrames},
      {"growing for over a second",
       {{0.0, kb}, {0.6, kb}, {1.2, kb}},
       1.3,
       3000,
       LightReason::UnendedLine},
      {"counted from the last line end",
       {{0.0, "}\n" + kb}, {0.6, kb}, {1.2, kb}},
       1.3,
       3000,
       LightReason::UnendedLine},
      {"no more bytes since", {{0.0, kb}, {0.6, kb}, {1.2, kb}}, 2.5, 0, LightReason::NoFrames},
      {"a line end came", {{0.0, kb}, {0.6, kb}, {1.2, "]}\n"}}, 1.3, 0, LightReason::NoFrames},
      {"a new line begun", {{0.0, kb}, {0.6, kb}, {1.2, "]}\n{"}}, 1.3, 0, LightReason::NoFrames},
  };
  for (const auto& c : cases) {
    LinkHealth health;
    health.reset(0.0);
    for (const auto& [at, bytes] : c.items) health.note_item(bytes, at);
    const auto stats = health.stats(c.now);
    EXPECT_EQ(stats.unended_line_bytes, c.unended) << c.name;
    EXPECT_EQ(link_light(LinkState::Up, stats, true).reason, c.reason) << c.name;
  }
}

// The argument is how many attempts have failed so far, so 0 gives the first wait. Three failures
// give 0.5 * 8 = 4.0; four would give 8.0 and are held to 5.0.
TEST(retry_policy, half_a_second_doubling_to_five) {
  const double expected[] = {0.5, 1.0, 2.0, 4.0, 5.0, 5.0, 5.0};
  for (int failed = 0; failed < 7; ++failed)
    EXPECT_DOUBLE_EQ(RetryPolicy::wait(failed), expected[failed]) << failed;
  // However long a server stays away, the wait must not overflow or wrap round to a short one.
  EXPECT_DOUBLE_EQ(RetryPolicy::wait(1000), RetryPolicy::kLongestWait);
}

// One event of a script, at a time in seconds; `text` is the host's.
struct Step {
  LinkEvent event;
  // A step that leaves out its time, as {E::HostUp} does, happens at 0.
  double at = 0;
  std::string text = {};
};

// State, ended_by, attempt and failure are read from the life after the whole script, so they can
// carry the effect of earlier steps; the flags and retry_in belong to the last step alone. To
// check what an earlier step asks for, end a script at that step, as "server closes" does.
struct LifeCase {
  const char* name;
  std::vector<Step> steps;
  LinkState state;
  // Why the last link ended. It outlives a successful retry: "retry comes up" is Up with the
  // attempt back at 0, yet still expects the server's close here.
  std::string ended_by;
  int attempt;
  std::string failure;
  // What the last turn asked of the caller.
  bool connect, disconnect, lost;
  // Seconds to wait before RetryDue; empty when the turn schedules nothing. When one retry brings
  // both a HostFailure and a HostDown, the failure asks for 1.0 and the down for nothing, so the
  // attempt is counted once and a second timer is not started.
  std::optional<double> retry_in;
};

using E = LinkEvent;
using S = LinkState;

// Connect goes through its own method because it needs the address, and its step's text is
// ignored. Since `life` is the caller's, a test can play one script, check the result and play on.
LinkTurn play(LinkLife& life, const std::vector<Step>& steps) {
  LinkTurn last;
  for (const auto& step : steps)
    last = step.event == E::Connect ? life.connect({"127.0.0.1", 8765}, step.at)
                                    : life.handle(step.event, step.at, step.text);
  return last;
}

// A Disconnect takes one of three paths. On a link that is up it asks for the call and stays Up
// until HostDown, so after a refusal a later HostDown counts as a loss. While a retry is waiting
// it goes Down at once with no call; with a retry under way it goes Down at once and asks for the
// call. A RetryDue that comes after that asks for nothing. A loss with no earlier Connect ends
// Down, as there is no server to retry.
TEST(link_life, turns_with_the_users_and_the_hosts_events) {
  const LifeCase cases[] = {
      {"user's connect", {{E::Connect}}, S::Connecting, "", 0, "", true, false, false, {}},
      {"comes up", {{E::Connect}, {E::HostUp, 0.1}}, S::Up, "", 0, "", false, false, false, {}},
      {"attempt fails",
       {{E::Connect}, {E::HostFailure, 0.1, "Connection refused"}},
       S::Failed,
       "",
       0,
       "Connection refused",
       false,
       false,
       false,
       {}},
      {"attempt refused by the host",
       {{E::Connect}, {E::ConnectRefused, 0.0, "the host refused Connect: busy"}},
       S::Failed,
       "",
       0,
       "the host refused Connect: busy",
       false,
       false,
       false,
       {}},
      {"server closes",
       {{E::Connect}, {E::HostUp, 0.1}, {E::HostDown, 3.0}},
       S::Reconnecting,
       "the server closed the link",
       1,
       "",
       false,
       false,
       true,
       0.5},
      {"reset",
       {{E::Connect}, {E::HostUp, 0.1}, {E::HostFailure, 2.9, "reset by peer"}, {E::HostDown, 3.0}},
       S::Reconnecting,
       "the connection was reset: reset by peer",
       1,
       "",
       false,
       false,
       true,
       0.5},
      {"retry due",
       {{E::Connect}, {E::HostUp}, {E::HostDown, 3.0}, {E::RetryDue, 3.5}},
       S::Reconnecting,
       "the server closed the link",
       1,
       "",
       true,
       false,
       false,
       {}},
      {"retry fails",
       {{E::Connect},
        {E::HostUp},
        {E::HostDown, 3.0},
        {E::RetryDue, 3.5},
        {E::HostFailure, 3.6, "Connection refused"}},
       S::Reconnecting,
       "the server closed the link",
       2,
       "Connection refused",
       false,
       false,
       false,
       1.0},
      {"a failure and a down of one retry schedule once",
       {{E::Connect},
        {E::HostUp},
        {E::HostDown, 3.0},
        {E::RetryDue, 3.5},
        {E::HostFailure, 3.6, "Connection refused"},
        {E::HostDown, 3.6}},
       S::Reconnecting,
       "the server closed the link",
       2,
       "Connection refused",
       false,
       false,
       false,
       {}},
      {"retry refused by the host",
       {{E::Connect},
        {E::HostUp},
        {E::HostDown, 3.0},
        {E::RetryDue, 3.5},
        {E::ConnectRefused, 3.5, "the host refused Connect: busy"}},
       S::Reconnecting,
       "the server closed the link",
       2,
       "the host refused Connect: busy",
       false,
       false,
       false,
       1.0},
      {"retry comes up",
       {{E::Connect}, {E::HostUp}, {E::HostDown, 3.0}, {E::RetryDue, 3.5}, {E::HostUp, 3.6}},
       S::Up,
       "the server closed the link",
       0,
       "",
       false,
       false,
       false,
       {}},
      {"user disconnects",
       {{E::Connect}, {E::HostUp}, {E::Disconnect, 2.0}},
       S::Up,
       "",
       0,
       "",
       false,
       true,
       false,
       {}},
      {"user's disconnect goes through",
       {{E::Connect}, {E::HostUp}, {E::Disconnect, 2.0}, {E::HostDown, 2.1}},
       S::Down,
       "the user disconnected",
       0,
       "",
       false,
       false,
       false,
       {}},
      {"disconnect refused: the link stays, and its loss is a loss",
       {{E::Connect},
        {E::HostUp},
        {E::Disconnect, 2.0},
        {E::DisconnectRefused, 2.0},
        {E::HostDown, 3.0}},
       S::Reconnecting,
       "the server closed the link",
       1,
       "",
       false,
       false,
       true,
       0.5},
      {"user ends the waiting retries",
       {{E::Connect}, {E::HostUp}, {E::HostDown, 3.0}, {E::Disconnect, 3.2}},
       S::Down,
       "the user disconnected",
       0,
       "",
       false,
       false,
       false,
       {}},
      {"user ends a retry under way",
       {{E::Connect}, {E::HostUp}, {E::HostDown, 3.0}, {E::RetryDue, 3.5}, {E::Disconnect, 3.6}},
       S::Down,
       "the user disconnected",
       0,
       "",
       false,
       true,
       false,
       {}},
      {"a retry's timer after the user ended them",
       {{E::Connect}, {E::HostUp}, {E::HostDown, 3.0}, {E::Disconnect, 3.2}, {E::RetryDue, 3.5}},
       S::Down,
       "the user disconnected",
       0,
       "",
       false,
       false,
       false,
       {}},
      {"lost with no server to go back to",
       {{E::HostUp}, {E::HostDown, 1.0}},
       S::Down,
       "the server closed the link",
       0,
       "",
       false,
       false,
       true,
       {}},
      {"a failed attempt stays failed",
       {{E::Connect}, {E::HostFailure, 0.1, "x"}, {E::HostDown}},
       S::Failed,
       "",
       0,
       "x",
       false,
       false,
       false,
       {}},
  };
  for (const auto& c : cases) {
    LinkLife life;
    const LinkTurn last = play(life, c.steps);
    EXPECT_EQ(life.state(), c.state) << c.name;
    EXPECT_EQ(life.ended_by(), c.ended_by) << c.name;
    EXPECT_EQ(life.attempt(), c.attempt) << c.name;
    EXPECT_EQ(life.failure(), c.failure) << c.name;
    EXPECT_EQ(last.call_connect, c.connect) << c.name;
    EXPECT_EQ(last.call_disconnect, c.disconnect) << c.name;
    EXPECT_EQ(last.lost, c.lost) << c.name;
    EXPECT_EQ(last.retry_in, c.retry_in) << c.name;
  }
}

// A server that takes the link and closes it at once is tried ever more
// slowly; the waits start over after a link that delivered frames or lasted.
// The attempt shown counts from 1 after each loss.
TEST(link_life, waits_start_over_only_after_a_link_that_served) {
  enum class Served { Nothing, Frames, Lasted };
  struct Case {
    const char* name;
    Served served;
    double wait_after_second_loss;
  };
  const Case cases[] = {
      {"closed at once", Served::Nothing, 1.0},
      {"delivered a frame", Served::Frames, 0.5},
      {"lasted", Served::Lasted, 0.5},
  };
  for (const auto& c : cases) {
    LinkLife life;
    play(life, {{E::Connect}, {E::HostUp, 0.0}});
    // The first loss waits 0.5 in every case, so the second link starts from the same point: retry
    // due at 10.5, up at 10.6.
    ASSERT_EQ(life.handle(E::HostDown, 10.0).retry_in, 0.5) << c.name;
    life.handle(E::RetryDue, 10.5);
    life.handle(E::HostUp, 10.6);
    double down_at = 10.7;
    // This link still ends after 0.1 s, so only the frame can restart the waits. In the Lasted
    // case no frame is counted, so only the time can.
    if (c.served == Served::Frames) life.health().count_frame(FrameKind::Body, 10.65);
    if (c.served == Served::Lasted) down_at = 10.6 + RetryPolicy::kSteadyLink;
    const LinkTurn lost = life.handle(E::HostDown, down_at);
    EXPECT_TRUE(lost.lost) << c.name;
    EXPECT_EQ(lost.retry_in, c.wait_after_second_loss) << c.name;
    // The attempt is counted apart from the wait: it is 1 after this loss even where the wait has
    // gone on to 1.0.
    EXPECT_EQ(life.attempt(), 1) << c.name;
  }
}

// A HostDown straight after RetryDue is a failed retry, so the downs at 0.1, 0.7 and 1.8 bring the
// attempt to 3. The link after the new Connect lasts 0.1 s without a frame, too little to restart
// the waits by serving, so the final 0.5 can only come from the user's Connect.
TEST(link_life, users_connect_starts_the_waits_over) {
  LinkLife life;
  play(life, {{E::Connect},
              {E::HostUp},
              {E::HostDown, 0.1},
              {E::RetryDue, 0.6},
              {E::HostDown, 0.7},
              {E::RetryDue, 1.7},
              {E::HostDown, 1.8}});
  ASSERT_EQ(life.attempt(), 3);
  play(life, {{E::Disconnect, 2.0}, {E::Connect, 2.1}, {E::HostUp, 2.2}});
  EXPECT_EQ(life.handle(E::HostDown, 2.3).retry_in, 0.5);
}

}  // namespace
}  // namespace orvinta::core
