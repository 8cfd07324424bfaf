/*
 * Moves a LinkRecord from state to state and keeps its failure text in step: set by a failure,
 * cleared by a new attempt or a link that comes up.
 */
#include "state/link_record.h"

#include <chrono>

namespace orvinta {

double link_clock() {
  using Seconds = std::chrono::duration<double>;
  return std::chrono::duration_cast<Seconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void note_link_connecting(LinkRecord& link) {
  link.state = stream::LinkState::Connecting;
  link.failure.clear();
}

void note_link_failed(LinkRecord& link, const std::string& message) {
  link.state = stream::LinkState::Failed;
  link.failure = message;
}

void note_link_status(LinkRecord& link, bool is_connected) {
  if (is_connected) {
    link.state = stream::LinkState::Up;
    link.failure.clear();
    // Restarted only here, so the last link's figures remain readable once it is down.
    link.health.reset(link_clock());
    return;
  }
  // The link that failed stays failed, so its reason stays on show.
  if (link.state != stream::LinkState::Failed) link.state = stream::LinkState::Down;
}

}  // namespace orvinta
