// A server field's text that is no address to connect to is said in the
// panel: a log line, and the status line red with the reason.
#pragma once

#include <cstddef>
#include <string>

namespace orvinta::stream {

// Why `field_text`, cut at its colons into `pieces`, names no server.
std::string address_fault(const std::string& field_text, std::size_t pieces);
// Why the port of `field_text` is not a whole number.
std::string port_fault(const std::string& field_text, const std::string& port);

// Logs "Cannot connect: <reason>" and marks the link failed with the reason.
void say_bad_address(const std::string& reason);

}  // namespace orvinta::stream
