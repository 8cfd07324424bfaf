// What the panel's status line and link_stats report: the link's state, the
// host's failure text, and the link's health since it last came up.
#pragma once

#include <string>

#include "core/link_health.h"

namespace orvinta {

struct LinkRecord {
  stream::LinkState state = stream::LinkState::Down;
  std::string failure;  // the host's text, while state is Failed
  stream::LinkHealth health;
};

// Seconds on a steady clock, the time base of LinkRecord::health.
double link_clock();

// The state changes a link goes through.
void note_link_connecting(LinkRecord& link);
void note_link_failed(LinkRecord& link, const std::string& message);
void note_link_status(LinkRecord& link, bool is_connected);

}  // namespace orvinta
