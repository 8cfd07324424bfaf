#include "state/panel_view.h"

#include "state/bridge_state.h"

namespace orvinta::view {
namespace {

PanelHooks& hooks() {
  static PanelHooks installed;
  return installed;
}

}  // namespace

void set_panel_hooks(PanelHooks hooks_of_panel) {
  hooks() = hooks_of_panel;
}

void show_log(const std::string& message) {
  if (hooks().append_log) hooks().append_log(message);
}

void clear_log() {
  if (hooks().clear_log) hooks().clear_log();
}

void show(Shown part) {
  if (hooks().show) hooks().show(part);
}

std::optional<std::string> server_text() {
  if (!hooks().server_text) return std::nullopt;
  return hooks().server_text();
}

bool preview_chosen() {
  return hooks().preview_chosen && hooks().preview_chosen();
}

QWidget* panel_root() {
  return state().ui.widget.data();
}

}  // namespace orvinta::view
