// What the panel's status line and link_stats report: the link's state, the
// host's failure text, the link's health since it last came up, why and when
// the last link ended, and the automatic reconnection after a loss.
#pragma once

#include <optional>
#include <string>

#include "core/link_health.h"

namespace orvinta {

// How the last link that was up ended.
enum class LinkEnd { None, ServerClosed, Reset, UserDisconnected };

// The server of the user's last connect attempt, where a reconnection goes.
struct ServerAddress {
  std::string host;
  long port = 0;
};

struct LinkRecord {
  stream::LinkState state = stream::LinkState::Down;
  // The host's text: while Failed, the failure; while Reconnecting, the last
  // attempt's; while Up, what it reported before the link ended.
  std::string failure;
  stream::LinkHealth health;

  LinkEnd ended = LinkEnd::None;
  std::string ended_detail;  // the host's text behind a reset
  double ended_at = 0;       // on link_clock()
  double up_at = 0;          // when the last link came up

  std::optional<ServerAddress> server;
  bool user_disconnecting = false;  // the user asked the live link to end
  // Of the reconnection, from 1; it goes on counting across links that end
  // as soon as they come up, so that such a server is not tried ever faster.
  int attempt = 0;
  bool attempt_in_flight = false;   // a reconnection's Connect awaits the host's answer
  bool resume_preview = false;      // a preview the loss ended starts again once the link is back
  bool recording_ended = false;     // a recording ended with the link, until a capture starts
};

// Seconds on a steady clock, the time base of LinkRecord::health.
double link_clock();

// "the server closed the link", "the connection was reset: <the host's text>",
// "the user disconnected"; empty before a link ended.
std::string link_end_text(const LinkRecord& link);

// "host:port" of the server a reconnection goes to; empty without one.
std::string server_text(const LinkRecord& link);

// The state changes a link goes through.
void note_link_connecting(LinkRecord& link);
void note_link_failed(LinkRecord& link, const std::string& message);
// Returns whether the link that was up ended without the user asking.
bool note_link_status(LinkRecord& link, bool is_connected);
void note_reconnecting(LinkRecord& link);
void note_user_ended_retries(LinkRecord& link);

}  // namespace orvinta
