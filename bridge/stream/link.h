// The plug-in's side of the TCP link to the capture server.
#pragma once

#include <functional>
#include <string>

#include "host/tcp_callback.h"

namespace orvinta::stream {

// The connect button: drops a live link, or connects to the server field's
// "host:port".
void toggle_link();

// The callback class NetworkEventCallback, defined once at module load; its
// status notification runs `on_status_changed`, its data notification `on_data`.
host::TcpCallbackClass define_network_callback_class(std::function<void(bool)> on_status_changed,
                                                     std::function<void()> on_data);

// What a status notification did. Lost: a link that was up ended without the
// user asking.
enum class LinkChange { Up, Down, Lost };
// The link's part of a status notification: the log line, the flag `connected`,
// then the panel asked to show it on the connect button where it has one.
LinkChange update_link_status(bool is_connected);

// After the capture's part of a status notification: a lost link is tried
// again, a failed retry scheduled anew.
void follow_link_change(LinkChange change);

// The other notifications.
void on_fail_message(const std::string& fail_message);

}  // namespace orvinta::stream
