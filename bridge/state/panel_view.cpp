/*
 * Passes each request on to the panel held in the bridge state. The panel is looked up afresh on
 * every call, so a rebuilt one is used at once and no pointer to an old one is kept here.
 */
#include "state/panel_view.h"

#include "state/bridge_state.h"

namespace orvinta::state {
namespace {

PanelView* current() {
  return bridge().panel.get();
}

}  // namespace

void show_log(const std::string& message) {
  if (auto* panel = current()) panel->append_log(message);
}

void clear_log() {
  if (auto* panel = current()) panel->clear_log();
}

void show(Shown part) {
  if (auto* panel = current()) panel->show(part);
}

std::optional<std::string> server_field_text() {
  const auto* panel = current();
  if (!panel) return std::nullopt;
  return panel->server_field_text();
}

bool preview_chosen() {
  const auto* panel = current();
  return panel && panel->preview_chosen();
}

}  // namespace orvinta::state
