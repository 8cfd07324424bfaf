/*
 * Words what is wrong with a server address and reports it both in the log and to the link.
 */
#include "stream/bad_address.h"

#include "core/link_life.h"
#include "state/bridge_state.h"
#include "state/panel_view.h"

namespace orvinta::stream {

std::string address_fault(const std::string& field_text, std::size_t pieces) {
  // Tested first, since empty text also has fewer than two pieces and would be told as lacking a
  // port. "studio" gives one piece and "a:b:c" three; two pieces are the right form and have no
  // message here.
  if (field_text.empty()) return "no server address: type host:port";
  if (pieces < 2) return "the server address \"" + field_text + "\" has no port: type host:port";
  return "the server address \"" + field_text + "\" has more than one \":\": type host:port";
}

std::string port_fault(const std::string& field_text, const std::string& port) {
  return "the port \"" + port + "\" of \"" + field_text +
         "\" is not a whole number: type host:port";
}

void say_bad_address(const std::string& reason) {
  state::show_log("Cannot connect: " + reason);
  // The status line tells it as the failure of the user's attempt.
  state::bridge().link.handle(core::LinkEvent::HostFailure, core::link_clock(), reason);
}

}  // namespace orvinta::stream
