// The plug-in's side of the TCP link to the capture server.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace orvinta::stream {

// The connect button: drops a live link, or connects to the server field's
// "host:port".
void do_connect();

// The callback class NetworkEventCallback, defined once at module load.
pybind11::object define_network_callback_class();

// The connect button's text while the link is up.
void show_link_up();

// Its notifications.
void on_status_changed(bool is_connected);
void on_fail_message(const std::string& fail_message);

}  // namespace orvinta::stream
