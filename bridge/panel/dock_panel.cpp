#include "panel/dock_panel.h"

#include <QFile>
#include <QUiLoader>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "capture/host_refusal.h"
#include "host/host_object.h"
#include "host/python_runtime.h"
#include "panel/panel.h"
#include "state/bridge_state.h"

namespace orvinta::panel {
namespace {

// Owned by the caller until the dock widget takes it, so a failed build
// leaks no widget tree.
std::unique_ptr<QWidget> load_layout(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QFile::ReadOnly))
    throw std::runtime_error("cannot read the panel layout " + path + ": " +
                             file.errorString().toStdString());
  QUiLoader loader;
  std::unique_ptr<QWidget> widget(loader.load(&file, nullptr));
  file.close();
  if (!widget)
    throw std::runtime_error("cannot build the panel from " + path + ": " +
                             loader.errorString().toStdString());
  return widget;
}

// Qt only: nothing the host can refuse.
void finish_panel(Panel& panel) {
  panel.draw_bridge_state();
  panel.wire_signals();
}

}  // namespace

void create_dialog() {
  auto& st = state::bridge();
  // A running capture keeps its avatar: a take must hold one avatar's data.
  const bool keeps_avatar = st.do_mocap;
  if (!keeps_avatar) st.avatar_index = 0;
  if (st.panel) st.panel->window().Close();

  // Replaced only once the host made the new window, so a failed attempt
  // leaves the old one to be closed again by the next.
  auto made = std::make_unique<Panel>(host::CreateRDockWidget());
  Panel& panel = *made;
  st.panel = std::move(made);
  panel.window().SetWindowTitle("Orvinta Motion & Facial Capture");

  panel.take_layout(load_layout(host::module_directory("OrvintaMoCap") + "/OrvintaMoCap.ui"));
  std::optional<long> kept_position;
  try {
    kept_position = panel.fill_avatar_box(st.mocap_avatar);
  } catch (host::HostError& error) {
    // A build the host cut short still shows the bridge's state, not the
    // layout's, and works; the error goes on to the runtime.
    capture::log_refusal("the scene's avatars for the panel", error);
    finish_panel(panel);
    throw;
  }
  // Its row in the scene as it is now, which the new box lists.
  if (keeps_avatar && kept_position) st.avatar_index = *kept_position;
  finish_panel(panel);
  panel.window().Show();
}

}  // namespace orvinta::panel
