#include "panel/dock_panel.h"

#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QUiLoader>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/python_runtime.h"
#include "panel/link_status_line.h"
#include "panel/log_view.h"
#include "panel/panel_controls.h"
#include "state/bridge_state.h"
#include "state/panel_view.h"
#include "state/widget_names.h"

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

// Appended to what the layout file put there; the rows are positions in the
// scene's avatar list. Returns the position of `kept`, if the scene lists it.
std::optional<long> fill_avatar_box(QComboBox& avatar_box, const host::Avatar& kept) {
  auto* model = qobject_cast<QStandardItemModel*>(avatar_box.model());
  std::optional<long> kept_position;
  long position = 0;
  for (const auto& avatar : host::GetAvatars()) {
    const auto name = QString::fromStdString(avatar.GetName());
    if (model)
      model->appendRow(new QStandardItem(name));
    else
      avatar_box.addItem(name);
    if (!kept_position && avatar.same_as(kept)) kept_position = position;
    ++position;
  }
  return kept_position;
}

}  // namespace

void create_dialog() {
  auto& st = state();
  // A running capture keeps its avatar: a take must hold one avatar's data.
  const bool keeps_avatar = st.do_mocap;
  if (!keeps_avatar) st.avatar_index = 0;
  if (st.ui.built) st.ui.window.Close();

  // Replaced only once the host made the new window, so a failed attempt
  // leaves the old one to be closed again by the next.
  auto window = host::CreateRDockWidget();
  st.ui = PanelObjects{};
  find_controls(nullptr);
  st.ui.built = true;
  st.ui.window = std::move(window);
  st.ui.window.SetWindowTitle("Orvinta Motion & Facial Capture");

  auto widget = load_layout(host::module_directory("OrvintaMoCap") + "/OrvintaMoCap.ui");
  st.ui.widget = widget.get();
  find_controls(widget.get());
  install_panel_hooks();
  QDockWidget* dialog = st.ui.window.GetWindow();
  st.ui.dialog = dialog;
  dialog->setWidget(widget.release());

  const auto kept_position =
      fill_avatar_box(require(controls().avatar_box, widget_name::avatar_box), st.mocap_avatar);
  // Its row in the scene as it is now, which the new box lists.
  if (keeps_avatar && kept_position) st.avatar_index = *kept_position;
  show_bridge_state();
  wire_panel_signals();
  start_link_status_line();
  st.ui.window.Show();
}

}  // namespace orvinta::panel
