#include "viewport.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "drawable_range.h"

namespace orvinta::standin::app {
namespace {

constexpr float kLongestFollowStep = 0.1f;  // s: a pause is not a jump

bool same_view(const logic::OrbitCamera& a, const logic::OrbitCamera& b) {
  return a.target == b.target && a.yaw == b.yaw && a.facing == b.facing && a.pitch == b.pitch &&
         a.distance == b.distance && a.field_of_view == b.field_of_view;
}
constexpr float kDegreesPerPixel = 0.4f;

}  // namespace

Viewport::Viewport(QWidget* parent) : QWidget(parent) {
  setObjectName("host_viewport");
  setMinimumSize(480, 360);
  setFocusPolicy(Qt::StrongFocus);
  // Every paint covers its whole region with the still layer first, so Qt
  // need not fill the background beneath it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
}

void Viewport::set_pose(ViewportPose pose) {
  pose_ = std::move(pose);
  // The camera follows and frames these: they must stay where floats reach.
  for (QVector3D& joint : pose_.joints) joint = logic::drawable_point(joint);
  for (logic::EndSitePoint& tip : pose_.end_sites)
    tip.position = logic::drawable_point(tip.position);
  for (QVector3D* way : {&pose_.facing.hips_front, &pose_.facing.head_front, &pose_.facing.head_up})
    *way = logic::drawable_point(*way);
  body_current_ = false;
  move_camera_with(pose_);
  const QRegion face =
      face_.set_face(pose_.expression_names, pose_.weights, pose_.face_note, size(), fontMetrics());
  if (!same_view(camera_, painted_camera_)) {
    update();
    return;
  }
  // With the camera still, only where the body was and is now, and the parts
  // of the face panel that show other values, need painting again.
  const QRegion body = body_picture().covered;
  update(drawn_body_ + body + face);
  drawn_body_ = body;
}

const BodyPicture& Viewport::body_picture() {
  if (!body_current_ || !same_view(body_camera_, camera_) || body_size_ != size()) {
    body_current_ = true;
    body_camera_ = camera_;
    body_size_ = size();
    body_ = picture_body(pose_, logic::Projector(camera_, size()), size());
  }
  return body_;
}

void Viewport::move_camera_with(const ViewportPose& pose) {
  const float seconds =
      since_pose_.isValid() ? std::min(since_pose_.restart() / 1000.0f, kLongestFollowStep) : 0;
  if (!since_pose_.isValid()) since_pose_.start();
  if (pose.joints.empty()) return;
  floor_.include(pose.joints.front());
  if (!framed_) {
    face_and_frame();
    return;
  }
  if (follow_) logic::follow(camera_, pose.joints.front(), seconds);
  if (turn_) logic::turn_with(camera_, pose.facing.hips_front, seconds);
}

void Viewport::face_and_frame() {
  if (pose_.joints.empty()) return;
  framed_ = true;
  if (turn_) {
    camera_.turning = true;
    logic::turn_with(camera_, pose_.facing.hips_front, 1e3f);
  }
  logic::frame_body(camera_, {pose_.joints, pose_.skeleton.parents, pose_.end_sites}, size());
}

void Viewport::set_caption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

void Viewport::set_notice(const QString& notice) {
  if (notice == notice_) return;
  notice_ = notice;
  update();
}

void Viewport::set_record_badge(std::optional<RecordBadge> badge) {
  record_badge_ = std::move(badge);
  update(QRect(width() / 2, 0, width() - width() / 2, 44));
}

void Viewport::view_from(logic::ViewPreset preset) {
  logic::apply_preset(camera_, preset);
  face_and_frame();
  update();
}

void Viewport::reset_camera() {
  camera_ = logic::OrbitCamera{};
  floor_ = FloorArea{};
  framed_ = false;
  face_and_frame();
  update();
}

void Viewport::paintEvent(QPaintEvent*) {
  QElapsedTimer took;
  took.start();
  QPainter painter(this);
  draw_scene(painter);
  painted_camera_ = camera_;
  const double ms = took.nsecsElapsed() / 1e6;
  paint_stats_.paints++;
  paint_stats_.total_ms += ms;
  paint_stats_.max_ms = std::max(paint_stats_.max_ms, ms);
}

void Viewport::draw_scene(QPainter& painter) {
  painter.drawPixmap(0, 0, still_layer());
  const BodyPicture& body = body_picture();
  draw_body(painter, body);
  // After a camera move set_pose returns without noting the body's area, so it is noted here.
  drawn_body_ = body.covered;
  face_.draw(painter, texts_, size());
  painter.setRenderHint(QPainter::Antialiasing);
  if (record_badge_) draw_record_badge(painter, QPoint(width() - 10, 8), *record_badge_);
  texts_.draw(painter, QPoint(10, 8), caption_, QColor(200, 200, 200));
  if (!notice_.isEmpty())
    texts_.draw(painter, QPoint(10, 8 + painter.fontMetrics().height() + 4), notice_,
                QColor(170, 210, 170));
  if (pose_.joints.empty())
    painter.drawText(rect(), Qt::AlignCenter,
                     "No body device yet: choose Plugins > Merrowdale Tech > Orvinta MoCap");
}

// Sky, floor and axis marker change only with the camera, the floor's extent
// and the size: drawn once into an opaque pixmap, which has the window's own
// pixel format, so that a paint copies it where needed instead of blending.
const QPixmap& Viewport::still_layer() {
  if (still_layer_.size() == size() && same_view(still_camera_, camera_) && still_floor_ == floor_)
    return still_layer_;
  still_layer_ = QPixmap(size());
  still_camera_ = camera_;
  still_floor_ = floor_;
  QPainter painter(&still_layer_);
  draw_sky(painter, still_layer_.rect());
  painter.setRenderHint(QPainter::Antialiasing);
  draw_floor(painter, logic::Projector(camera_, size()), floor_, camera_.target);
  draw_axis_marker(painter, camera_, QRect(width() - 80, height() - 80, 70, 70));
  return still_layer_;
}

void Viewport::mousePressEvent(QMouseEvent* event) {
  drag_from_ = event->pos();
}

void Viewport::mouseMoveEvent(QMouseEvent* event) {
  const QPoint delta = event->pos() - drag_from_;
  drag_from_ = event->pos();
  // Dragging 100 px to the right turns yaw by -40 degrees, and 100 px down raises pitch by 40, up
  // to its limit.
  camera_.orbit(-delta.x() * kDegreesPerPixel, delta.y() * kDegreesPerPixel);
  update();
}

void Viewport::wheelEvent(QWheelEvent* event) {
  // A common wheel notch is 120 units: 0.999^120 is about 0.887, so the distance shrinks by some
  // 11 %, and a notch back undoes it.
  camera_.zoom(std::pow(0.999f, static_cast<float>(event->angleDelta().y())));
  update();
}

void Viewport::mouseDoubleClickEvent(QMouseEvent*) {
  reset_camera();
}

}  // namespace orvinta::standin::app
