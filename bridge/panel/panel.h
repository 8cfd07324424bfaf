// The panel: one object, made by every build of the panel. It keeps the
// host's dock window and the widget tree the layout file gave, finds its
// controls once by the layout's object names, draws them from the bridge
// state and wires their signals to the handlers. The bridge state holds the
// panel last built; the layers below reach it only as state::PanelView.
#pragma once

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/face_parts.h"
#include "host/host_scene.h"
#include "host/host_ui.h"
#include "state/panel_view.h"

namespace orvinta::panel {

// A control the layout lacks, or one of another kind, stays null.
struct PanelControls {
  QPointer<QLineEdit> server_edit;
  QPointer<QAbstractButton> connect_button;
  QPointer<QComboBox> avatar_box;
  QPointer<QComboBox> body_part_box;
  QPointer<QCheckBox> face_capture_switch;
  QPointer<QAbstractSlider> sensitivity_slider;
  QPointer<QAbstractButton> preview_button;
  QPointer<QAbstractButton> record_button;
  QPointer<QAbstractButton> start_button;
  QPointer<QTextEdit> log_view;
  QPointer<QLabel> link_status;  // optional: a layout without it has no status line
  // Indexed by face part id.
  std::array<QPointer<QCheckBox>, core::kFacePartCount> face_part_boxes;
  // In the order they are locked, whatever their kind.
  std::array<QPointer<QWidget>, 5> locked_during_capture;
};

class Panel final : public state::PanelView {
 public:
  explicit Panel(host::DockWindow window) : window_(std::move(window)) {}

  // Makes `tree` the dock window's content and finds the controls in it.
  void take_layout(std::unique_ptr<QWidget> tree);

  // Appends the scene's avatars to the avatar box; returns the row of
  // `kept`, if the scene lists it.
  std::optional<long> fill_avatar_box(const host::Avatar& kept);

  // A newly built panel shows the bridge state where the layout's defaults
  // would misstate it (the studio's set-up kept from the last session among
  // it), and offers the recent addresses in the server field. Runs before
  // the signals are wired, so no handler runs because of it; at the load
  // state of a first run every control keeps the layout's own state.
  void draw_bridge_state();

  // In order: slider, face capture switch, connect button, start button,
  // avatar box, body part box, the face part boxes, each to its
  // handler; then the slider's tooltip, the preview button to the mode
  // handler and the status line, if the layout has one. A missing widget
  // is an error naming it; the connections made before it stay.
  void wire_signals();

  // state::PanelView
  void append_log(const std::string& message) override;
  void clear_log() override;
  void show(state::Shown part) override;
  std::optional<std::string> server_field_text() const override;
  bool preview_chosen() const override;
  const host::DockWindow& window() const override { return window_; }
  QWidget* root() const override { return root_; }
  QDockWidget* dock() const override { return dock_; }

 private:
  void draw_link_button();
  void draw_capture_lock();
  void draw_start_button();
  void draw_capture_mode();
  void draw_capturing_avatar();
  void draw_recent_servers();

  host::DockWindow window_;
  QPointer<QWidget> root_;
  QPointer<QDockWidget> dock_;
  PanelControls controls_;
};

}  // namespace orvinta::panel
