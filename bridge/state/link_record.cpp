/*
 * Moves a LinkRecord through its states as connect attempts, failures and status reports come in,
 * and words the result for display. The steps share the record's failure text: what
 * note_link_failed stores is later read by note_link_status to tell a reset from a plain close by
 * the server. A failure must therefore be noted before the status report that ends the link.
 */
#include "state/link_record.h"

#include <chrono>

namespace orvinta {

// Counts from the steady clock's own epoch, so a value means something only against another one
// from here, never as a time of day.
double link_clock() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string link_end_text(const LinkRecord& link) {
  switch (link.ended) {
    case LinkEnd::None:
      break;
    case LinkEnd::ServerClosed:
      return "the server closed the link";
    case LinkEnd::Reset:
      return "the connection was reset" +
             (link.ended_detail.empty() ? std::string() : ": " + link.ended_detail);
    case LinkEnd::UserDisconnected:
      return "the user disconnected";
  }
  return "";
}

std::string server_text(const LinkRecord& link) {
  return link.server ? link.server->host + ":" + std::to_string(link.server->port) : "";
}

// Leaves the ended fields alone, so how the previous link ended can still be told during a new
// attempt.
void note_link_connecting(LinkRecord& link) {
  link.state = stream::LinkState::Connecting;
  link.failure.clear();
  link.user_disconnecting = false;
  link.attempt = 0;
  link.attempt_in_flight = false;
  link.resume_preview = false;
}

void note_link_failed(LinkRecord& link, const std::string& message) {
  link.failure = message;
  // A failure while up is told when the link ends; a retry's only updates the line.
  if (link.state != stream::LinkState::Up && link.state != stream::LinkState::Reconnecting)
    link.state = stream::LinkState::Failed;
}

bool note_link_status(LinkRecord& link, bool is_connected) {
  if (is_connected) {
    link.state = stream::LinkState::Up;
    link.failure.clear();
    link.attempt_in_flight = false;
    link.up_at = link_clock();
    link.health.reset(link.up_at);
    return false;
  }
  const bool was_up = link.state == stream::LinkState::Up;
  if (was_up || link.user_disconnecting) {
    // The user's request wins over any failure text. Without one, an Up link with failure "timed
    // out" ends as Reset with that detail and the function returns true; with an empty failure it
    // ends as ServerClosed.
    link.ended = link.user_disconnecting ? LinkEnd::UserDisconnected
                 : link.failure.empty()  ? LinkEnd::ServerClosed
                                         : LinkEnd::Reset;
    link.ended_detail = link.ended == LinkEnd::Reset ? link.failure : std::string();
    link.ended_at = link_clock();
    link.failure.clear();
    link.state = stream::LinkState::Down;
  } else if (link.state == stream::LinkState::Connecting) {
    link.state = stream::LinkState::Down;
  }
  // A link that failed stays failed, so its reason stays on show; a retry
  // stays a retry.
  const bool lost = was_up && !link.user_disconnecting;
  // Cleared only after `lost` is worked out from it, so that the request counts for one end and
  // not for the next.
  link.user_disconnecting = false;
  return lost;
}

void note_reconnecting(LinkRecord& link) {
  link.state = stream::LinkState::Reconnecting;
}

void note_user_ended_retries(LinkRecord& link) {
  link.state = stream::LinkState::Down;
  link.failure.clear();
  link.ended = LinkEnd::UserDisconnected;
  link.ended_detail.clear();
  link.ended_at = link_clock();
  link.attempt = 0;
  link.attempt_in_flight = false;
  link.resume_preview = false;
}

}  // namespace orvinta
