#include "host_status_bar.h"

#include "elided_label.h"
#include "host_link_stats.h"
#include "mocap_manager.h"
#include "viewport_scene.h"

namespace orvinta::standin::app {
namespace {

constexpr int kFieldMinimumChars = 8;

// Setting a style sheet restyles the widget and relayouts the bar even when
// it is the same one, so only a change is set.
void set_style(QWidget& widget, const char* style) {
  if (widget.styleSheet() != QLatin1String(style)) widget.setStyleSheet(style);
}

}  // namespace

HostStatusBar::HostStatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName("host_status_bar");
  message_ = new ElidedLabel(this);
  message_->setObjectName("host_status_message");
  // A long message ends in an ellipsis at the fields instead of pushing them aside.
  message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  message_->setTextFormat(Qt::PlainText);
  addWidget(message_, 1);
  link_ = add_field("host_status_link");
  capture_ = add_field("host_status_capture");
  rates_ = add_field("host_status_rates");
  counts_ = add_field("host_status_counts");
}

ElidedLabel* HostStatusBar::add_field(const char* object_name) {
  auto* field = new ElidedLabel(this);
  field->setObjectName(object_name);
  field->setTextFormat(Qt::PlainText);
  field->setFrameShape(QFrame::StyledPanel);
  field->setFrameShadow(QFrame::Sunken);
  field->setContentsMargins(6, 0, 6, 0);
  // A set minimum stands in for the text's width in the window's minimum
  // size: counts that gain digits narrow the message, never widen the window
  // (a resize repaints all of it). Too narrow a window ellipsises the fields instead.
  field->setMinimumWidth(field->fontMetrics().averageCharWidth() * kFieldMinimumChars);
  addPermanentWidget(field);
  return field;
}

void HostStatusBar::show_message(const QString& message, bool error) {
  message_->setText(message);
  message_->setToolTip(message);
  set_style(*message_, error ? "color: #d03030;" : "");
}

QString HostStatusBar::message() const {
  return message_->text();
}

QString HostStatusBar::shown_message() const {
  return message_->shown_text();
}

void HostStatusBar::refresh(const HostLinkStats& link, const CaptureField& capture,
                            const FrameTally& tally) {
  const std::string_view state_name = link_state_name(link.state);
  QString link_text =
      QString("Link: %1")
          .arg(QString::fromLatin1(state_name.data(), static_cast<int>(state_name.size())));
  if (!link.address.empty()) link_text += " " + QString::fromStdString(link.address);
  link_->setText(link_text);

  QString capture_text = QString("Capture: %1").arg(mocap_state_name(capture.state));
  if (capture.state == MocapState::Record)
    capture_text = QString("● REC %1  %2").arg(elapsed_text(capture.elapsed_s), capture.take_name);
  capture_->setText(capture_text);
  set_style(*capture_,
            capture.state == MocapState::Record ? "color: #e02020; font-weight: bold;" : "");

  // The stream's rates, as the panel counts them: a face frame that no device
  // takes (an unsupported face profile) still arrived.
  const auto now = logic::RateMeter::Clock::now();
  body_rate_.sample(link.body_lines, now);
  face_rate_.sample(link.face_lines, now);
  rates_->setText(QString("Body %1 fps | Face %2 fps")
                      .arg(body_rate_.rate(), 0, 'f', 1)
                      .arg(face_rate_.rate(), 0, 'f', 1));
  // What the host's client discarded is the host's loss, not a server's bad
  // line: it is not called "dropped" like the panel's count.
  counts_->setText(QString("Received %1 items, %2 frames | applied %3 | host discarded %4 items")
                       .arg(link.items_received)
                       .arg(link.frames_received)
                       .arg(tally.body().applied + tally.face().applied)
                       .arg(link.items_dropped));
}

QString HostStatusBar::counts_text() const {
  return counts_->text();
}

}  // namespace orvinta::standin::app
