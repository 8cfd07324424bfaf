#include "capture/host_refusal.h"

#include <string>
#include <string_view>

#include "state/panel_view.h"

namespace orvinta::capture {
namespace {

// The rest of the host's text is its traceback, for the console.
std::string first_line(const std::exception& error) {
  const std::string_view message = error.what();
  return std::string(message.substr(0, message.find('\n')));
}

}  // namespace

void log_refusal(const char* what, const std::exception& error) {
  state::show_log(std::string("The host refused ") + what + ": " + first_line(error));
}

std::string failure_reason(const std::exception& error) {
  if (const auto* refused = dynamic_cast<const host::RefusedCall*>(&error))
    return std::string("the host refused ") + refused->call() + ": " + first_line(error);
  return first_line(error);
}

}  // namespace orvinta::capture
