#include "panel/panel.h"

#include <QCompleter>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>

#include "capture/capture_control.h"
#include "core/face_parts.h"
#include "core/link_life.h"
#include "host/python_runtime.h"
#include "panel/handlers.h"
#include "panel/link_status.h"
#include "panel/slider_tooltip.h"
#include "state/bridge_state.h"
#include "state/studio_settings.h"
#include "state/widget_names.h"
#include "stream/link.h"

namespace orvinta::panel {
namespace {

// The last lines a long session logged; older ones go, so the log's memory
// stays bounded however long the host runs.
constexpr int kKeptLogLines = 5000;

static_assert(std::size(state::widget_name::locked_during_capture) ==
              std::tuple_size_v<decltype(PanelControls::locked_during_capture)>);

template <class Widget>
QPointer<Widget> find(QWidget& root, const char* name) {
  return root.findChild<Widget*>(QString::fromLatin1(name));
}

PanelControls find_controls(QWidget& root) {
  PanelControls found;
  found.server_edit = find<QLineEdit>(root, state::widget_name::server_edit);
  found.connect_button = find<QAbstractButton>(root, state::widget_name::connect_button);
  found.avatar_box = find<QComboBox>(root, state::widget_name::avatar_box);
  found.body_part_box = find<QComboBox>(root, state::widget_name::body_part_box);
  found.face_capture_switch = find<QCheckBox>(root, state::widget_name::face_capture_switch);
  found.sensitivity_slider = find<QAbstractSlider>(root, state::widget_name::sensitivity_slider);
  found.preview_button = find<QAbstractButton>(root, state::widget_name::preview_button);
  found.record_button = find<QAbstractButton>(root, state::widget_name::record_button);
  found.start_button = find<QAbstractButton>(root, state::widget_name::start_button);
  found.log_view = find<QTextEdit>(root, state::widget_name::log_view);
  found.link_status = find<QLabel>(root, state::widget_name::link_status);
  for (std::size_t part = 0; part < found.face_part_boxes.size(); ++part)
    found.face_part_boxes[part] = find<QCheckBox>(root, core::face_parts[part].box);
  for (std::size_t i = 0; i < found.locked_during_capture.size(); ++i)
    found.locked_during_capture[i] =
        find<QWidget>(root, state::widget_name::locked_during_capture[i]);
  return found;
}

// The control, or an error naming the layout's widget and the kind it lacks.
template <class Widget>
Widget& require(const QPointer<Widget>& control, const char* name) {
  if (control) return *control;
  throw std::runtime_error(std::string("OrvintaMoCap.ui has no widget '") + name +
                           "' of the kind " + Widget::staticMetaObject.className());
}

void set_checked(QCheckBox* box, bool checked) {
  if (box) box->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// While a lost link is tried again, one click on Disconnect ends the retries.
bool link_held() {
  return state::bridge().connected || state::bridge().link.state() == core::LinkState::Reconnecting;
}

// Every handler runs as a slot: with the GIL, and with its errors reported
// by the runtime instead of escaping into Qt. A slot reaches the panel only
// through the bridge state, so the widgets of a closed panel that outlive
// their panel object never reach a dead one.
template <class Handler>
auto slot(Handler handler) {
  return [handler](auto... args) { host::run_slot([&] { handler(args...); }); };
}

void wire_index_box(const QPointer<QComboBox>& box, const char* name, void (*handler)(long)) {
  QObject::connect(&require(box, name), QOverload<int>::of(&QComboBox::currentIndexChanged),
                   slot([handler](int index) { handler(index); }));
}

}  // namespace

void Panel::take_layout(std::unique_ptr<QWidget> tree) {
  root_ = tree.get();
  controls_ = find_controls(*tree);
  dock_ = window_.GetWindow();
  dock_->setWidget(tree.release());
}

std::optional<long> Panel::fill_avatar_box(const host::Avatar& kept) {
  auto& avatar_box = require(controls_.avatar_box, state::widget_name::avatar_box);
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

// ---- Drawing: every control the bridge state decides is set here. ----

void Panel::draw_link_button() {
  if (auto* button = controls_.connect_button.data())
    button->setText(link_held() ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
}

void Panel::draw_capture_lock() {
  for (const auto& control : controls_.locked_during_capture)
    if (control) control->setEnabled(!state::bridge().do_mocap);
}

void Panel::draw_start_button() {
  if (auto* button = controls_.start_button.data())
    button->setText(state::bridge().do_mocap ? QStringLiteral("Cancel") : QStringLiteral("Start"));
}

// The mode the running capture was started in; a locked button must not
// show the other one.
void Panel::draw_capture_mode() {
  const auto& mode =
      state::bridge().capture_previews ? controls_.preview_button : controls_.record_button;
  if (auto* mode_button = qobject_cast<QRadioButton*>(mode.data())) mode_button->setChecked(true);
}

// The last addresses connected to, newest first, offered as the field is typed in.
void Panel::draw_recent_servers() {
  auto* field = controls_.server_edit.data();
  if (!field) return;
  QStringList recent;
  for (const auto& address : state::settings::recent_servers())
    recent << QString::fromStdString(address);
  if (auto* completer = field->completer()) {
    if (auto* model = qobject_cast<QStringListModel*>(completer->model())) {
      model->setStringList(recent);
      return;
    }
  }
  auto* completer = new QCompleter(new QStringListModel(recent, field), field);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  field->setCompleter(completer);
}

// The avatar a running capture drives, in the box the capture locks.
void Panel::draw_capturing_avatar() {
  auto* box = controls_.avatar_box.data();
  const auto index = state::bridge().avatar_index;
  if (box && index && *index >= 0 && *index < box->count())
    box->setCurrentIndex(static_cast<int>(*index));
}

void Panel::draw_bridge_state() {
  const auto& st = state::bridge();
  // Until a first attempt the layout's address stands; then the field names
  // the server the link goes to, so a Connect after a Disconnect goes there too.
  if (st.server_tried && controls_.server_edit)
    controls_.server_edit->setText(QString::fromStdString(*st.server_tried));
  if (link_held()) draw_link_button();
  if (st.do_mocap) {
    draw_capture_lock();
    draw_start_button();
    draw_capture_mode();
    draw_capturing_avatar();
  } else if (auto* mode = qobject_cast<QRadioButton*>(
                 (st.preview_mode ? controls_.preview_button : controls_.record_button).data())) {
    mode->setChecked(true);
  }
  draw_recent_servers();
  set_checked(controls_.face_capture_switch, st.do_facecap);
  for (std::size_t part = 0; part < st.strengths.size(); ++part)
    set_checked(controls_.face_part_boxes[part], st.strengths[part] != 0);
  if (controls_.sensitivity_slider)
    controls_.sensitivity_slider->setValue(static_cast<int>(std::lround(st.sensitivity * 10)));
  auto* part_box = controls_.body_part_box.data();
  if (part_box && st.part_index >= 0 && st.part_index < part_box->count())
    part_box->setCurrentIndex(static_cast<int>(st.part_index));
}

void Panel::show(state::Shown part) {
  switch (part) {
    case state::Shown::LinkButton:
      draw_link_button();
      break;
    case state::Shown::CaptureLock:
      draw_capture_lock();
      break;
    case state::Shown::StartButton:
      draw_start_button();
      break;
    case state::Shown::CaptureMode:
      draw_capture_mode();
      break;
    case state::Shown::RecentServers:
      draw_recent_servers();
      break;
  }
}

// ---- What the layers below read and log ----

// The one way the plug-in reports to the user: one entry per message.
void Panel::append_log(const std::string& message) {
  auto* log = controls_.log_view.data();
  if (!log) return;
  if (log->document()->maximumBlockCount() != kKeptLogLines)
    log->document()->setMaximumBlockCount(kKeptLogLines);
  // Inserted as plain text: a name such as "<b>" stays what it is.
  QTextCursor cursor(log->document());
  cursor.movePosition(QTextCursor::End);
  if (!log->document()->isEmpty()) cursor.insertBlock();
  cursor.insertText(QString::fromStdString(message));
  log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

void Panel::clear_log() {
  if (controls_.log_view) controls_.log_view->clear();
}

std::optional<std::string> Panel::server_field_text() const {
  if (!controls_.server_edit) return std::nullopt;
  return controls_.server_edit->text().toStdString();
}

bool Panel::preview_chosen() const {
  return controls_.preview_button && controls_.preview_button->isChecked();
}

// ---- Wiring ----

void Panel::wire_signals() {
  const auto& c = controls_;
  QObject::connect(&require(c.sensitivity_slider, state::widget_name::sensitivity_slider),
                   &QAbstractSlider::valueChanged, slot(on_value_change));
  QObject::connect(&require(c.face_capture_switch, state::widget_name::face_capture_switch),
                   &QCheckBox::stateChanged, slot(on_facecap_change));
  QObject::connect(&require(c.connect_button, state::widget_name::connect_button),
                   &QAbstractButton::clicked, slot([](bool) { stream::toggle_link(); }));
  QObject::connect(&require(c.start_button, state::widget_name::start_button),
                   &QAbstractButton::clicked, slot([](bool) { capture::toggle_capture(); }));
  wire_index_box(c.avatar_box, state::widget_name::avatar_box, on_avatar_change);
  wire_index_box(c.body_part_box, state::widget_name::body_part_box, on_part_change);
  for (int part_id = 0; part_id < static_cast<int>(c.face_part_boxes.size()); ++part_id) {
    QObject::connect(&require(c.face_part_boxes[part_id], core::face_parts[part_id].box),
                     &QCheckBox::stateChanged,
                     slot([part_id](int state) { on_faceparts_change(part_id, state); }));
  }
  start_slider_tooltip(*c.sensitivity_slider);
  if (c.preview_button)
    QObject::connect(c.preview_button.data(), &QAbstractButton::toggled, slot(on_mode_change));
  if (c.link_status) start_link_status_line(*c.link_status);
}

}  // namespace orvinta::panel
