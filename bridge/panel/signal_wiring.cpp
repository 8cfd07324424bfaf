#include "panel/signal_wiring.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>

#include "capture/capture_control.h"
#include "host/python_runtime.h"
#include "panel/handlers.h"
#include "panel/panel_widgets.h"
#include "stream/link.h"

namespace orvinta::panel {
namespace {

struct FacePartBox {
  const char* object_name;
  int part_id;
};

constexpr FacePartBox kFacePartBoxes[] = {
    {"qtBrowsBtn", 0}, {"qtEyesBtn", 1}, {"qtNoseBtn", 2}, {"qtMouthBtn", 3}, {"qtJawBtn", 4},
};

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
  for (const auto& box : kFacePartBoxes) {
    const int part_id = box.part_id;
    QObject::connect(&require_widget<QCheckBox>(box.object_name), &QCheckBox::stateChanged,
                     slot([part_id](int state) { on_faceparts_change(part_id, state); }));
  }
}

}  // namespace orvinta::panel
