// A link's life in one object: its states, the events that turn it, the
// retry policy after a loss, and the light the panel shows for it. Pure: the
// caller passes the time in (seconds on a steady clock), makes the host calls
// and runs the retry timer a turn asks for, so the whole life, waits included,
// is tested without a socket or a real second.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/link_health.h"

namespace orvinta::core {

enum class LinkState {
  Idle,          // nothing tried since the plug-in loaded
  Connecting,    // the user's attempt awaits the host's answer
  Up,            // the host reported the link up
  Reconnecting,  // a link the user did not end is tried again
  Down,          // a link ended, and none is tried
  Failed,        // the user's attempt failed
};

// "down" (idle too), "connecting", "up", "reconnecting", "failed".
std::string_view link_state_name(LinkState state);

enum class LinkEvent {
  Connect,            // the user's Connect, to server()
  Disconnect,         // the user's Disconnect, of the live link or of the retries
  HostUp,             // the host's status notification
  HostDown,           //
  HostFailure,        // the host's failure message
  RetryDue,           // the retry timer ran out
  ConnectRefused,     // the host raised at Connect
  DisconnectRefused,  // the host raised at Disconnect
};

// How long the retries wait: the first wait, doubling after each attempt
// that failed, never longer than the longest.
struct RetryPolicy {
  static constexpr double kFirstWait = 0.5;    // seconds
  static constexpr double kLongestWait = 5.0;  // seconds
  // A link up this long is a steady one even without frames: the waits start
  // over after it, as after a link that delivered frames.
  static constexpr double kSteadyLink = 5.0;  // seconds

  // The wait before the next attempt, after `failed` attempts since the
  // waits last started over.
  static double wait(int failed);
};

// What the caller carries out for a turn, in this order.
struct LinkTurn {
  LinkState from = LinkState::Idle;
  bool stop_retry_timer = false;
  bool call_disconnect = false;
  bool call_connect = false;       // to server()
  std::optional<double> retry_in;  // seconds: the retry timer starts
  bool lost = false;               // a link that was up ended without the user's asking
};

// The server of the user's last Connect, where a retry goes.
struct ServerAddress {
  std::string host;
  long port = 0;
};

class LinkLife {
 public:
  // The user's Connect to `server`.
  LinkTurn connect(ServerAddress server, double now);
  // `text` is the host's for HostFailure, and what it raised for a refusal.
  LinkTurn handle(LinkEvent event, double now, std::string_view text = {});

  LinkState state() const { return state_; }
  // The host's text: while Failed, the failure; while Reconnecting, the last
  // attempt's; while Up, what it reported before the link ended.
  const std::string& failure() const { return failure_; }
  // How the last link ended: "the server closed the link", "the connection
  // was reset: <the host's text>", "the user disconnected"; empty before.
  const std::string& ended_by() const { return ended_by_; }
  double ended_at() const { return ended_at_; }
  // The attempt of the retries, from 1; 0 when none runs.
  int attempt() const { return state_ == LinkState::Reconnecting ? attempt_ : 0; }
  // "host:port" of the server a retry goes to; empty before a Connect.
  std::string server_text() const;
  const std::optional<ServerAddress>& server() const { return server_; }

  // Frames, drops and rates since the link last came up.
  LinkHealth& health() { return health_; }
  const LinkHealth& health() const { return health_; }

 private:
  // Carries out a row's steps (link_life.cpp), then enters `to`.
  void apply(unsigned steps, LinkState to, double now, std::string_view text, LinkTurn& turn);
  void note_end(std::string why, double now);
  bool was_steady(double now) const;

  LinkState state_ = LinkState::Idle;
  std::optional<ServerAddress> server_;
  std::string failure_;
  std::string ended_by_;
  double ended_at_ = 0;
  double up_at_ = 0;
  bool user_disconnecting_ = false;  // the user asked the live link to end
  bool attempt_in_flight_ = false;   // a retry's Connect awaits the host's answer
  int attempt_ = 0;                  // of the retries since the last loss
  int failed_waits_ = 0;             // attempts since the waits last started over
  LinkHealth health_;
};

// Seconds on a steady clock: the time base of a LinkLife and its health.
double link_clock();

// What the link's light says: a colour and the reason for it. The panel
// draws it as a dot with words beside it, so it reads without colour too.
enum class LightColour { Green, Amber, Red, Grey };

enum class LightReason {
  Receiving,    // good frames within the last rate window
  NotDriven,    // up, but no device is set up to drive an avatar
  NoFrames,     // up, but no good frame lately
  AllDropped,   // up, and every recent line was dropped
  UnendedLine,  // up, and bytes arrive that no line end closes
  Connecting,   // an attempt, the user's or a retry, is under way
  Failed,       // the user's attempt failed
  Down,         // no link, and none is tried
};

struct LinkLight {
  LightColour colour;
  LightReason reason;
};

// `avatar_driven`: the devices are set up for the avatar, so good frames
// reach them.
LinkLight link_light(LinkState state, const LinkStats& stats, bool avatar_driven);

// "green", "amber", "red", "grey"; and the reason as the panel's words name it.
std::string_view light_colour_name(LightColour colour);
std::string_view light_reason_name(LightReason reason);

}  // namespace orvinta::core
