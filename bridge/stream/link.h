// The plug-in's side of the TCP link to the capture server: it carries out
// the turns of the link's life (core/link_life.h) with the host's client, the
// retry timer and the log, and tells the capture what became of the link.
#pragma once

#include <functional>

#include "host/tcp_callback.h"

namespace orvinta::stream {

// What the capture does as the link turns; the module gives it once.
class LinkFollower {
 public:
  virtual ~LinkFollower() = default;
  // The host reported the link up; `retried`: the retries brought it back.
  virtual void link_up(bool retried) = 0;
  // The host reported the link down; `lost`: a link that was up ended
  // without the user's asking.
  virtual void link_down(bool lost) = 0;
};

// The connect button: ends the retries, drops a live link, or connects to
// the server field's "host:port".
void toggle_link();

// The callback class NetworkEventCallback, defined once at module load: its
// status and failure notifications turn the link, told to `follower`; its
// data notification runs `on_data`.
host::TcpCallbackClass define_network_callback_class(LinkFollower& follower,
                                                     std::function<void()> on_data);

}  // namespace orvinta::stream
