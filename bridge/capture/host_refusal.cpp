#include "capture/host_refusal.h"

#include <string>
#include <string_view>

#include "state/panel_view.h"

namespace orvinta::capture {

void log_refusal(const char* what, const std::exception& error) {
  // The rest of the host's text is its traceback, for the console.
  const std::string_view message = error.what();
  view::show_log(std::string("The host refused ") + what + ": " +
                 std::string(message.substr(0, message.find('\n'))));
}

}  // namespace orvinta::capture
