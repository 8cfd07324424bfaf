#include "panel/signal_wiring.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <iterator>

#include "capture/capture_control.h"
#include "host/python_runtime.h"
#include "panel/handlers.h"
#include "panel/panel_widgets.h"
#include "stream/link.h"

namespace orvinta::panel {
namespace {

// Every handler runs as a slot: with the GIL, and with its errors reported
// by the runtime instead of escaping into Qt.
template <class Handler>
auto slot(Handler handler) {
  return [handler](auto... args) { host::run_slot([&] { handler(args...); }); };
}

void wire_index_box(const char* name, void (*handler)(long)) {
  QObject::connect(&require_widget<QComboBox>(name),
                   QOverload<int>::of(&QComboBox::currentIndexChanged),
                   slot([handler](int index) { handler(index); }));
}

}  // namespace

void wire_panel_signals() {
  QObject::connect(&require_widget<QAbstractSlider>("qtSlider"), &QAbstractSlider::valueChanged,
                   slot(on_value_change));
  QObject::connect(&require_widget<QCheckBox>("qtFacecapBtn"), &QCheckBox::stateChanged,
                   slot(on_facecap_change));
  QObject::connect(&require_widget<QAbstractButton>("qtConnectBtn"), &QAbstractButton::clicked,
                   slot([](bool) { stream::do_connect(); }));
  QObject::connect(&require_widget<QAbstractButton>("qtStartBtn"), &QAbstractButton::clicked,
                   slot([](bool) { capture::trigger_mocap(); }));
  wire_index_box("qtAvatarsComboBox", on_avatar_change);
  wire_index_box("qtAvatarPartComboBox", on_part_change);
  for (int part_id = 0; part_id < static_cast<int>(std::size(kFacePartBoxes)); ++part_id) {
    QObject::connect(&require_widget<QCheckBox>(kFacePartBoxes[part_id]), &QCheckBox::stateChanged,
                     slot([part_id](int state) { on_faceparts_change(part_id, state); }));
  }
}

}  // namespace orvinta::panel
