#include "panel/panel_state_view.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>
#include <iterator>

#include "capture/capture_control.h"
#include "state/bridge_state.h"
#include "state/panel_view.h"
#include "stream/link.h"

namespace orvinta::panel {
namespace {

static_assert(std::size(widget_name::face_part_boxes) == tables::kFacePartCount);

void set_checked(const char* name, bool checked) {
  if (auto* box = view::find_widget<QCheckBox>(name))
    box->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// The mode the running capture was started in; a locked button must not
// show the other one.
void show_capture_mode(bool previews) {
  const char* name = previews ? widget_name::preview_button : widget_name::record_button;
  if (auto* mode_button = view::find_widget<QRadioButton>(name)) mode_button->setChecked(true);
}

}  // namespace

void show_bridge_state() {
  const auto& st = state();
  // Until a first attempt the layout's address stands; then the field names
  // the server the link goes to, so a Connect after a Disconnect goes there too.
  if (st.server_tried)
    if (auto* field = view::find_widget<QLineEdit>(widget_name::server_edit))
      field->setText(QString::fromStdString(*st.server_tried));
  if (st.connected) stream::show_link_up();
  if (st.do_mocap) {
    capture::show_capture_running();
    show_capture_mode(st.capture_previews);
  }
  set_checked(widget_name::face_capture_switch, st.do_facecap);
  for (std::size_t part = 0; part < st.strengths.size(); ++part)
    set_checked(widget_name::face_part_boxes[part], st.strengths[part] != 0);
  if (auto* slider = view::find_widget<QAbstractSlider>(widget_name::sensitivity_slider))
    slider->setValue(static_cast<int>(std::lround(st.sensitivity * 10)));
  auto* part_box = view::find_widget<QComboBox>(widget_name::body_part_box);
  if (part_box && st.part_index >= 0 && st.part_index < part_box->count())
    part_box->setCurrentIndex(static_cast<int>(st.part_index));
}

}  // namespace orvinta::panel
