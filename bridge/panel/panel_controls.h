// The panel's controls: found once, by the layout's object names, when the
// panel is built, and drawn from the bridge state in one place. The layers
// below reach them only through state/panel_view.h.
#pragma once

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>
#include <array>

#include "core/expression_tables.h"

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
  // Indexed by face part id (brow, eye, nose, mouth, jaw).
  std::array<QPointer<QCheckBox>, tables::kFacePartCount> face_part_boxes;
  // In the order they are locked, whatever their kind.
  std::array<QPointer<QWidget>, 5> locked_during_capture;
};

// The current panel's controls; all null before a build and after a failed one.
const PanelControls& controls();

// Finds the controls in the tree of `root`; null forgets the last panel's.
void find_controls(QWidget* root);

// Installs the panel's side of state/panel_view.h.
void install_panel_hooks();

// A newly built panel shows the bridge state where the layout's defaults
// would misstate it. Runs before the signals are wired, so no handler runs
// because of it; at the load state every control keeps the layout's own state.
void show_bridge_state();

// In order: slider, face capture switch, connect button, start button, avatar
// box, body part box, the five face part boxes. A missing widget is an error
// naming it; the connections made before it stay.
void wire_panel_signals();

// The control, or an error naming the layout's widget and the kind it lacks.
template <class Widget>
Widget& require(const QPointer<Widget>& control, const char* name);

}  // namespace orvinta::panel
