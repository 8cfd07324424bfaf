// The plug-in's side of the TCP link to the capture server.
#pragma once

#include <pybind11/pybind11.h>

#include <functional>
#include <string>

namespace orvinta::stream {

// The connect button: drops a live link, or connects to the server field's
// "host:port".
void do_connect();

// The callback class NetworkEventCallback, defined once at module load; its
// status notification runs `on_status_changed`, its data notification `on_data`.
pybind11::object define_network_callback_class(std::function<void(bool)> on_status_changed,
                                               std::function<void()> on_data);

// What a status notification did: without a panel to show it, the link's
// flag is left as it was.
enum class LinkChange { Unshown, Up, Down };
// The link's part of a status notification: the log line, the flag `connected`
// and the panel asked to show it on the connect button.
LinkChange update_link_status(bool is_connected);

// The other notifications.
void on_fail_message(const std::string& fail_message);

}  // namespace orvinta::stream
