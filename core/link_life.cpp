#include "core/link_life.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

namespace orvinta::core {
namespace {

// When a row applies, beside its state and event.
enum class Guard {
  Always,
  UserDisconnecting,  // the user asked the live link to end
  AttemptInFlight,    // a retry's Connect awaits the host's answer
  NoServer,           // no Connect of the user's gave a server to go back to
};

// What a row does, carried out in the order listed here.
enum Step : unsigned {
  kNone = 0,
  kStopRetries = 1u << 0,     // the timer stops, the retries' count ends
  kStartWaitsOver = 1u << 1,  // the next wait is the first one
  kCallConnect = 1u << 2,     // the host's Connect; a retry's then awaits its answer
  kCallDisconnect = 1u << 3,  // the host's Disconnect; the link's end is then the user's
  kNoDisconnect = 1u << 4,    // the host refused it: the link stays as it is
  kNoteFailure = 1u << 5,     // the host's text is kept
  kCameUp = 1u << 6,          // the health counts from zero
  kLost = 1u << 7,            // why it ended is kept; the retries count from 1
  kUserEnded = 1u << 8,       // "the user disconnected"
  kScheduleRetry = 1u << 9,   // the timer starts, the wait doubling
};

constexpr LinkState kSame = static_cast<LinkState>(-1);
constexpr LinkState kAny = static_cast<LinkState>(-2);

struct Row {
  LinkState from;
  LinkEvent event;
  Guard guard;
  LinkState to;
  unsigned steps;
};

using S = LinkState;
using E = LinkEvent;
using G = Guard;

// Every turn of a link. The first row that matches the state, the event and
// its guard applies; an event no row takes changes nothing.
// clang-format off
constexpr Row kRows[] = {
    // from            event                 guard                  to               steps
    {S::Reconnecting, E::Disconnect,        G::AttemptInFlight,    S::Down,         kStopRetries | kCallDisconnect | kUserEnded},
    {S::Reconnecting, E::Disconnect,        G::Always,             S::Down,         kStopRetries | kUserEnded},
    {kAny,            E::Disconnect,        G::Always,             kSame,           kCallDisconnect},
    {kAny,            E::DisconnectRefused, G::Always,             kSame,           kNoDisconnect},
    {kAny,            E::Connect,           G::Always,             S::Connecting,   kStopRetries | kStartWaitsOver | kCallConnect},
    {S::Connecting,   E::ConnectRefused,    G::Always,             S::Failed,       kNoteFailure},
    {S::Reconnecting, E::ConnectRefused,    G::Always,             S::Reconnecting, kNoteFailure | kScheduleRetry},
    {S::Reconnecting, E::RetryDue,          G::Always,             S::Reconnecting, kCallConnect},
    {kAny,            E::HostUp,            G::Always,             S::Up,           kStopRetries | kCameUp},
    {S::Up,           E::HostFailure,       G::Always,             S::Up,           kNoteFailure},
    {S::Reconnecting, E::HostFailure,       G::AttemptInFlight,    S::Reconnecting, kNoteFailure | kScheduleRetry},
    {S::Reconnecting, E::HostFailure,       G::Always,             S::Reconnecting, kNoteFailure},
    {kAny,            E::HostFailure,       G::Always,             S::Failed,       kNoteFailure},
    {S::Up,           E::HostDown,          G::UserDisconnecting,  S::Down,         kUserEnded},
    {S::Up,           E::HostDown,          G::NoServer,           S::Down,         kLost},
    {S::Up,           E::HostDown,          G::Always,             S::Reconnecting, kLost | kScheduleRetry},
    {S::Connecting,   E::HostDown,          G::UserDisconnecting,  S::Down,         kUserEnded},
    {S::Connecting,   E::HostDown,          G::Always,             S::Down,         kNone},
    {S::Reconnecting, E::HostDown,          G::AttemptInFlight,    S::Reconnecting, kScheduleRetry},
    // A link that failed stays failed, so its reason stays on show.
};
// clang-format on

}  // namespace

double RetryPolicy::wait(int failed) {
  double wait = kFirstWait;
  for (int i = 0; i < failed && wait < kLongestWait; ++i) wait *= 2;
  return std::min(wait, kLongestWait);
}

LinkTurn LinkLife::connect(ServerAddress server, double now) {
  server_ = std::move(server);
  return handle(LinkEvent::Connect, now);
}

LinkTurn LinkLife::handle(LinkEvent event, double now, std::string_view text) {
  LinkTurn turn;
  turn.from = state_;
  const auto applies = [&](const Row& row) {
    if (row.event != event || (row.from != kAny && row.from != state_)) return false;
    switch (row.guard) {
      case Guard::UserDisconnecting:
        return user_disconnecting_;
      case Guard::AttemptInFlight:
        return attempt_in_flight_;
      case Guard::NoServer:
        return !server_;
      case Guard::Always:
        break;
    }
    return true;
  };
  const auto row = std::find_if(std::begin(kRows), std::end(kRows), applies);
  if (row != std::end(kRows)) apply(row->steps, row->to, now, text, turn);
  // However it ended, a link the host reported down is no longer the user's to end.
  if (event == LinkEvent::HostDown) user_disconnecting_ = false;
  return turn;
}

void LinkLife::apply(unsigned s, LinkState to, double now, std::string_view text, LinkTurn& turn) {
  if (s & kStopRetries) {
    turn.stop_retry_timer = true;
    attempt_ = 0;
    attempt_in_flight_ = false;
  }
  if (s & kStartWaitsOver) failed_waits_ = 0;
  if (s & kCallConnect) {
    turn.call_connect = true;
    failure_.clear();
    user_disconnecting_ = false;
    attempt_in_flight_ = turn.from == LinkState::Reconnecting;
  }
  if (s & kCallDisconnect) {
    turn.call_disconnect = true;
    user_disconnecting_ = true;
  }
  if (s & kNoDisconnect) user_disconnecting_ = false;
  if (s & kNoteFailure) failure_ = std::string(text);
  if (s & kCameUp) {
    failure_.clear();
    up_at_ = now;
    health_.reset(now);
  }
  if (s & kLost) {
    turn.lost = true;
    // The waits start over after a link that served; one that ended as soon
    // as it came up goes on waiting longer, so such a server is not hammered.
    if (was_steady(now)) failed_waits_ = 0;
    note_end(
        failure_.empty() ? "the server closed the link" : "the connection was reset: " + failure_,
        now);
  }
  if (s & kUserEnded) note_end("the user disconnected", now);
  if (s & kScheduleRetry) {
    ++attempt_;
    attempt_in_flight_ = false;
    turn.retry_in = RetryPolicy::wait(failed_waits_++);
  }
  if (to != kSame) state_ = to;
}

void LinkLife::note_end(std::string why, double now) {
  ended_by_ = std::move(why);
  ended_at_ = now;
  failure_.clear();
  attempt_ = 0;
}

bool LinkLife::was_steady(double now) const {
  const auto stats = health_.stats(now);
  return stats.body_frames + stats.face_frames > 0 || now - up_at_ >= RetryPolicy::kSteadyLink;
}

std::string LinkLife::server_text() const {
  return server_ ? server_->host + ":" + std::to_string(server_->port) : "";
}

double link_clock() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string_view link_state_name(LinkState state) {
  constexpr std::string_view names[] = {"down",         "connecting", "up",
                                        "reconnecting", "down",       "failed"};
  return names[static_cast<int>(state)];
}

namespace {

// Green needs a good frame within the window the rates are counted over.
bool frames_arrive(const LinkStats& stats) {
  return stats.seconds_since_frame && *stats.seconds_since_frame <= LinkHealth::kRateWindow;
}

LinkLight up_light(const LinkStats& stats, bool avatar_driven) {
  if (!avatar_driven) return {LightColour::Amber, LightReason::NotDriven};
  if (frames_arrive(stats)) return {LightColour::Green, LightReason::Receiving};
  // Said before the drops: a server whose line never ends is told so, even
  // once its line passed the bound and was dropped.
  if (stats.unended_line_bytes > 0) return {LightColour::Amber, LightReason::UnendedLine};
  if (stats.recent_drops > 0) return {LightColour::Amber, LightReason::AllDropped};
  return {LightColour::Amber, LightReason::NoFrames};
}

}  // namespace

LinkLight link_light(LinkState state, const LinkStats& stats, bool avatar_driven) {
  switch (state) {
    case LinkState::Up:
      return up_light(stats, avatar_driven);
    case LinkState::Connecting:
    case LinkState::Reconnecting:
      return {LightColour::Amber, LightReason::Connecting};
    case LinkState::Failed:
      return {LightColour::Red, LightReason::Failed};
    case LinkState::Idle:
    case LinkState::Down:
      break;
  }
  return {LightColour::Grey, LightReason::Down};
}

std::string_view light_colour_name(LightColour colour) {
  constexpr std::string_view names[] = {"green", "amber", "red", "grey"};
  return names[static_cast<int>(colour)];
}

std::string_view light_reason_name(LightReason reason) {
  constexpr std::string_view names[] = {
      "receiving",   "not driven", "no frames", "every line dropped",
      "no line end", "connecting", "failed",    "down"};
  return names[static_cast<int>(reason)];
}

}  // namespace orvinta::core
