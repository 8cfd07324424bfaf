#include "capture/host_refusal.h"

#include <string>
#include <string_view>

#include "state/panel_view.h"

namespace orvinta::capture {

void log_refusal(const char* what, const pybind11::error_already_set& error) {
  // The rest of the host's text is its traceback, for the console.
  const std::string_view message = error.what();
  view::show_log(std::string("The host refused ") + what + ": " +
                 std::string(message.substr(0, message.find('\n'))));
}

}  // namespace orvinta::capture
