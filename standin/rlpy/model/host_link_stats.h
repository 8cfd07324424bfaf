// The host's own figures of its TCP client, as its status bar shows them:
// items and bytes, beside the bridge's frame counts of core/link_health.h.
#pragma once

#include <cstddef>
#include <string>

#include "core/link_life.h"

namespace orvinta::standin {

// The link's states are the bridge's own; the host's client is never in
// `Failed`: a refused attempt leaves it `Down`, with `ended_by` saying why.
using core::link_state_name;
using core::LinkState;

// Counted over the process's life, across links; `state` and `address` are
// those of the last link asked to connect.
struct HostLinkStats {
  LinkState state = LinkState::Down;
  std::string address;  // "host:port", empty before the first Connect
  std::size_t items_received = 0;
  std::size_t frames_received = 0;  // line ends in the items received
  // Lines by the kind of frame they hold, whatever a device made of them.
  std::size_t body_lines = 0, face_lines = 0;
  // Oldest items the client discarded beyond the maximum, unread by the
  // plug-in: data lost on the host's side, not the server's.
  std::size_t items_dropped = 0;
  std::size_t bytes_dropped = 0;
  // How the last link ended ("the server closed the link", ...); empty while up.
  std::string ended_by;
};
const HostLinkStats& host_link_stats();
HostLinkStats& mutable_host_link_stats();

}  // namespace orvinta::standin
