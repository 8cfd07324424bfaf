/*
 * Keeps one shared set of weak pointers to the panel's widgets, paints the bridge state onto them
 * and connects their signals to the handlers. A build has to call find_controls first, then
 * show_bridge_state, then wire_panel_signals, since the later steps read the pointers the first
 * one stored and drawing must not set off handlers. After that, lower layers redraw single parts
 * or read the panel through the installed hooks. Drawing and reading tolerate a missing control;
 * wiring throws for one.
 */
#include "panel/panel_controls.h"

#include <QRadioButton>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>

#include "capture/capture_control.h"
#include "core/link_health.h"
#include "host/python_runtime.h"
#include "panel/handlers.h"
#include "panel/log_view.h"
#include "state/bridge_state.h"
#include "state/panel_view.h"
#include "state/widget_names.h"
#include "stream/link.h"

namespace orvinta::panel {
namespace {

// The lookup loops in find_controls run to the size of the pointer arrays and index the name
// arrays with the same counter, so a shorter name list would be read past its end.
static_assert(std::size(widget_name::face_part_boxes) == tables::kFacePartCount);
static_assert(std::size(widget_name::locked_during_capture) ==
              std::tuple_size_v<decltype(PanelControls::locked_during_capture)>);

// The only writable access to the set; other code gets the const reference from controls(). Being
// QPointers, the entries turn null by themselves when Qt destroys their widgets.
PanelControls& current() {
  static PanelControls shown;
  return shown;
}

// Searches all descendants of `root`, not `root` itself. Name and type must both match, so a
// widget of the right name but another class also gives null.
template <class Widget>
QPointer<Widget> find(QWidget& root, const char* name) {
  return root.findChild<Widget*>(QString::fromLatin1(name));
}

// ---- Drawing: every control the bridge state decides is set here. ----

void set_checked(QCheckBox* box, bool checked) {
  if (box) box->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// While a lost link is tried again, one click on Disconnect ends the retries.
bool link_held() {
  return state().connected || state().link.state == stream::LinkState::Reconnecting;
}

void draw_link_button() {
  if (auto* button = controls().connect_button.data())
    button->setText(link_held() ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
}

void draw_capture_lock() {
  // Works both ways: with do_mocap true the controls are disabled, and a later call with it false
  // enables them again.
  for (const auto& control : controls().locked_during_capture)
    if (control) control->setEnabled(!state().do_mocap);
}

void draw_start_button() {
  if (auto* button = controls().start_button.data())
    button->setText(state().do_mocap ? QStringLiteral("Cancel") : QStringLiteral("Start"));
}

// The mode the running capture was started in; a locked button must not
// show the other one.
void draw_capture_mode() {
  const auto& mode =
      state().capture_previews ? controls().preview_button : controls().record_button;
  // The button is stored as a QAbstractButton, so the cast picks out radio buttons; a null pointer
  // or another kind of button is left alone.
  if (auto* mode_button = qobject_cast<QRadioButton*>(mode.data())) mode_button->setChecked(true);
}

// The avatar a running capture drives, in the box the capture locks.
void draw_capturing_avatar() {
  auto* box = controls().avatar_box.data();
  const auto index = state().avatar_index;
  // An index beyond the box's rows leaves the selection as it is; passing -1 on to Qt would clear
  // it.
  if (box && index && *index >= 0 && *index < box->count())
    box->setCurrentIndex(static_cast<int>(*index));
}

void show(view::Shown part) {
  switch (part) {
    case view::Shown::LinkButton:
      draw_link_button();
      break;
    case view::Shown::CaptureLock:
      draw_capture_lock();
      break;
    case view::Shown::StartButton:
      draw_start_button();
      break;
    case view::Shown::CaptureMode:
      draw_capture_mode();
      break;
  }
}

// No value means there is no field; a field left blank gives an empty string instead.
std::optional<std::string> server_text() {
  if (!controls().server_edit) return std::nullopt;
  return controls().server_edit->text().toStdString();
}

bool preview_chosen() {
  return controls().preview_button && controls().preview_button->isChecked();
}

// ---- Wiring ----

// Every handler runs as a slot: with the GIL, and with its errors reported
// by the runtime instead of escaping into Qt.
template <class Handler>
auto slot(Handler handler) {
  // The handler is copied into the closure because the connection outlives this call. The signal's
  // arguments are passed through as they come, which is why the handlers for `clicked` must accept
  // its bool.
  return [handler](auto... args) { host::run_slot([&] { handler(args...); }); };
}

void wire_index_box(const QPointer<QComboBox>& box, const char* name, void (*handler)(long)) {
  QObject::connect(&require(box, name), QOverload<int>::of(&QComboBox::currentIndexChanged),
                   slot([handler](int index) { handler(index); }));
}

}  // namespace

const PanelControls& controls() {
  return current();
}

void find_controls(QWidget* root) {
  // Cleared before the null check, so a null root still drops the pointers of the previous panel.
  current() = PanelControls{};
  if (!root) return;
  auto& found = current();
  found.server_edit = find<QLineEdit>(*root, widget_name::server_edit);
  found.connect_button = find<QAbstractButton>(*root, widget_name::connect_button);
  found.avatar_box = find<QComboBox>(*root, widget_name::avatar_box);
  found.body_part_box = find<QComboBox>(*root, widget_name::body_part_box);
  found.face_capture_switch = find<QCheckBox>(*root, widget_name::face_capture_switch);
  found.sensitivity_slider = find<QAbstractSlider>(*root, widget_name::sensitivity_slider);
  found.preview_button = find<QAbstractButton>(*root, widget_name::preview_button);
  found.record_button = find<QAbstractButton>(*root, widget_name::record_button);
  found.start_button = find<QAbstractButton>(*root, widget_name::start_button);
  found.log_view = find<QTextEdit>(*root, widget_name::log_view);
  found.link_status = find<QLabel>(*root, widget_name::link_status);
  for (std::size_t part = 0; part < found.face_part_boxes.size(); ++part)
    found.face_part_boxes[part] = find<QCheckBox>(*root, widget_name::face_part_boxes[part]);
  for (std::size_t i = 0; i < found.locked_during_capture.size(); ++i)
    found.locked_during_capture[i] = find<QWidget>(*root, widget_name::locked_during_capture[i]);
}

void install_panel_hooks() {
  // The hooks are handed over by position, so their order must match what set_panel_hooks expects.
  view::set_panel_hooks({show_log, clear_log, show, server_text, preview_chosen});
}

void show_bridge_state() {
  const auto& st = state();
  const auto& shown = controls();
  // Until a first attempt the layout's address stands; then the field names
  // the server the link goes to, so a Connect after a Disconnect goes there too.
  if (st.server_tried && shown.server_edit)
    shown.server_edit->setText(QString::fromStdString(*st.server_tried));
  if (link_held()) draw_link_button();
  if (st.do_mocap) {
    draw_capture_lock();
    draw_start_button();
    draw_capture_mode();
    draw_capturing_avatar();
  }
  set_checked(shown.face_capture_switch, st.do_facecap);
  // Any strength other than zero shows as checked; the box can't show how strong it is.
  for (std::size_t part = 0; part < st.strengths.size(); ++part)
    set_checked(shown.face_part_boxes[part], st.strengths[part] != 0);
  // The slider counts in tenths: sensitivity 1.0 gives 10, and 1.26 gives 12.6, which rounds to 13
  // where a bare cast would cut it to 12.
  if (shown.sensitivity_slider)
    shown.sensitivity_slider->setValue(static_cast<int>(std::lround(st.sensitivity * 10)));
  auto* part_box = shown.body_part_box.data();
  if (part_box && st.part_index >= 0 && st.part_index < part_box->count())
    part_box->setCurrentIndex(static_cast<int>(st.part_index));
}

// Call once per built panel: Qt doesn't merge repeated connections, so a second call would run
// each handler twice per signal.
void wire_panel_signals() {
  const auto& shown = controls();
  QObject::connect(&require(shown.sensitivity_slider, widget_name::sensitivity_slider),
                   &QAbstractSlider::valueChanged, slot(on_value_change));
  QObject::connect(&require(shown.face_capture_switch, widget_name::face_capture_switch),
                   &QCheckBox::stateChanged, slot(on_facecap_change));
  QObject::connect(&require(shown.connect_button, widget_name::connect_button),
                   &QAbstractButton::clicked, slot([](bool) { stream::do_connect(); }));
  QObject::connect(&require(shown.start_button, widget_name::start_button),
                   &QAbstractButton::clicked, slot([](bool) { capture::trigger_mocap(); }));
  wire_index_box(shown.avatar_box, widget_name::avatar_box, on_avatar_change);
  wire_index_box(shown.body_part_box, widget_name::body_part_box, on_part_change);
  // Each closure captures its own copy of part_id, so a box keeps reporting its own id after the
  // loop ends. The `state` it receives is a Qt::CheckState as an int: 0 unchecked, 2 checked.
  for (int part_id = 0; part_id < static_cast<int>(shown.face_part_boxes.size()); ++part_id) {
    QObject::connect(
        &require(shown.face_part_boxes[part_id], widget_name::face_part_boxes[part_id]),
        &QCheckBox::stateChanged,
        slot([part_id](int state) { on_faceparts_change(part_id, state); }));
  }
}

template <class Widget>
Widget& require(const QPointer<Widget>& control, const char* name) {
  if (control) return *control;
  throw std::runtime_error(std::string("OrvintaMoCap.ui has no widget '") + name +
                           "' of the kind " + Widget::staticMetaObject.className());
}

// The template's body is in this source file, so other sources can link only against kinds
// instantiated explicitly here; using another kind elsewhere needs its own line.
template QComboBox& require(const QPointer<QComboBox>&, const char*);

}  // namespace orvinta::panel
