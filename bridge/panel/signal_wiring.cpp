/*
 * Connects the panel's widgets to their handlers, looking each one up by name just before it is
 * connected. Every signal passes through slot; from there the two buttons go straight to the link
 * and the capture, and the other controls to the functions that store their values. Because lookup
 * and connection alternate, an error stops the wiring at that control and leaves the later ones
 * unconnected.
 */
#include "panel/signal_wiring.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <iterator>

#include "capture/capture_control.h"
#include "host/python_runtime.h"
#include "panel/handlers.h"
#include "state/panel_view.h"
#include "stream/link.h"

namespace orvinta::panel {
namespace {

// Every handler runs as a slot: with the GIL, and with its errors reported
// by the runtime instead of escaping into Qt.
template <class Handler>
auto slot(Handler handler) {
  return [handler](auto... args) { host::run_slot([&] { handler(args...); }); };
}

// Names the int overload because Qt 5 has one with text too, and widens the index to long.
void wire_index_box(const char* name, void (*handler)(long)) {
  QObject::connect(&view::require_widget<QComboBox>(name),
                   QOverload<int>::of(&QComboBox::currentIndexChanged),
                   slot([handler](int index) { handler(index); }));
}

}  // namespace

void wire_panel_signals() {
  QObject::connect(&view::require_widget<QAbstractSlider>(widget_name::sensitivity_slider),
                   &QAbstractSlider::valueChanged, slot(on_value_change));
  QObject::connect(&view::require_widget<QCheckBox>(widget_name::face_capture_switch),
                   &QCheckBox::stateChanged, slot(on_facecap_change));
  // clicked passes a checked flag, which the lambdas for both buttons drop.
  QObject::connect(&view::require_widget<QAbstractButton>(widget_name::connect_button),
                   &QAbstractButton::clicked, slot([](bool) { stream::do_connect(); }));
  QObject::connect(&view::require_widget<QAbstractButton>(widget_name::start_button),
                   &QAbstractButton::clicked, slot([](bool) { capture::trigger_mocap(); }));
  wire_index_box(widget_name::avatar_box, on_avatar_change);
  wire_index_box(widget_name::body_part_box, on_part_change);
  for (int part_id = 0; part_id < static_cast<int>(std::size(widget_name::face_part_boxes));
       ++part_id) {
    // Each lambda holds its own part_id, the index that on_faceparts_change writes in strengths.
    QObject::connect(&view::require_widget<QCheckBox>(widget_name::face_part_boxes[part_id]),
                     &QCheckBox::stateChanged,
                     slot([part_id](int state) { on_faceparts_change(part_id, state); }));
  }
}

}  // namespace orvinta::panel
