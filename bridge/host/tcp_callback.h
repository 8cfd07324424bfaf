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

// A class made by define_tcp_callback_class.
class TcpCallbackClass : public HostObject {
 public:
  using HostObject::HostObject;
  TcpCallbackObject instantiate() const;  // a new instance
};

// Defines the class `name` (a subclass of RLPy.RTcpCallback) whose three
// notification methods run the handlers.
TcpCallbackClass define_tcp_callback_class(const char* name, TcpCallbackHandlers handlers);

}  // namespace orvinta::host
