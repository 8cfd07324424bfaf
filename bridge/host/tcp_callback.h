// The callback class the bridge registers with the host's TCP client, made as
// a Python subclass of whatever RLPy.RTcpCallback is, so the host can be
// written in any language.
#pragma once

#include <functional>
#include <string>

#include "host/host_api.h"

namespace orvinta::host {

struct TcpCallbackHandlers {
  std::function<void(bool is_connected)> on_status_changed;
  std::function<void(const std::string& fail_message)> on_fail_message;
  std::function<void()> on_data_received;
};

// Defines the class `name` (a subclass of RLPy.RTcpCallback) whose three
// notification methods run the handlers. Returns the class object.
pybind11::object define_tcp_callback_class(const char* name, TcpCallbackHandlers handlers);

// A new instance of a class made by define_tcp_callback_class.
TcpCallbackObject instantiate_tcp_callback(const pybind11::object& callback_class);

}  // namespace orvinta::host
