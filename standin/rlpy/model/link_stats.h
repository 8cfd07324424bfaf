// The TCP link, as the host's status bar shows it.
#pragma once

#include <cstddef>
#include <string>

namespace orvinta::standin {

enum class LinkState { Down, Connecting, Up };

inline const char* link_state_name(LinkState state) {
  switch (state) {
    case LinkState::Connecting:
      return "connecting";
    case LinkState::Up:
      return "up";
    case LinkState::Down:
      break;
  }
  return "down";
}

// Counted over the process's life, across links; `state` and `address` are
// those of the last link asked to connect.
struct LinkStats {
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
const LinkStats& link_stats();
LinkStats& mutable_link_stats();

}  // namespace orvinta::standin
