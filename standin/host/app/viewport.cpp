#include "viewport.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>
#include <map>

#include "mocap_manager.h"
#include "top_expressions.h"

namespace orvinta::standin::host {
namespace {

constexpr std::size_t kFaceBars = 8;
constexpr float kLongestFollowStep = 0.1f;  // s: a pause is not a jump

QImage joint_dot() {
  QImage dot(7, 7, QImage::Format_ARGB32_Premultiplied);
  dot.fill(Qt::transparent);
  QPainter painter(&dot);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 220, 120));
  painter.drawEllipse(QPointF(3.5, 3.5), 2.6, 2.6);
  return dot;
}

bool same_view(const OrbitCamera& a, const OrbitCamera& b) {
  return a.target == b.target && a.yaw == b.yaw && a.pitch == b.pitch && a.distance == b.distance &&
         a.field_of_view == b.field_of_view;
}
constexpr float kDegreesPerPixel = 0.4f;

QColor bone_color(const std::string& name) {
  if (name.find("left") != std::string::npos) return {90, 160, 255};
  if (name.find("right") != std::string::npos) return {255, 120, 90};
  return {235, 235, 235};
}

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
  const bool face_changed = pose.weights != pose_.weights ||
                            pose.expression_names != pose_.expression_names ||
                            pose.face_note != pose_.face_note;
  pose_ = std::move(pose);
  move_camera_with(pose_);
  // With the camera still, only where the body was and is now, and the face
  // panel if its weights moved, need painting again.
  const QRect body = body_box();
  if (!same_view(camera_, painted_camera_)) {
    update();
  } else {
    QRegion changed = QRegion(body) + QRegion(drawn_body_box_);
    if (face_changed) changed += face_box();
    update(changed);
  }
  drawn_body_box_ = body;
}

QRect Viewport::body_box() const {
  constexpr int kMargin = 24;  // px: joints, line caps, shadows around the feet
  QRectF box;
  const auto include = [&](const QVector3D& point) {
    if (const auto p = camera_.project(point, size())) box |= QRectF(*p, QSizeF(1, 1));
  };
  for (const QVector3D& joint : pose_.joints) {
    include(joint);
    include({joint.x(), 0, joint.z()});  // its shadow's place on the floor
  }
  return box.toAlignedRect().adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

QRect Viewport::face_box() const {
  constexpr int kRow = 18, kWidth = 360;
  const int h = kRow * (static_cast<int>(kFaceBars) + 1) + 2;
  return QRect(8, height() - 12 - h, kWidth, h + 4);
}

void Viewport::move_camera_with(const ViewportPose& pose) {
  const float seconds =
      since_pose_.isValid() ? std::min(since_pose_.restart() / 1000.0f, kLongestFollowStep) : 0;
  if (!since_pose_.isValid()) since_pose_.start();
  if (pose.joints.empty()) return;
  floor_.include(pose.joints.front());
  if (follow_) follow(camera_, pose.joints.front(), seconds);
}

void Viewport::set_caption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

void Viewport::set_record_badge(std::optional<RecordBadge> badge) {
  record_badge_ = std::move(badge);
  update(QRect(width() / 2, 0, width() - width() / 2, 44));
}

void Viewport::view_from(ViewPreset preset) {
  apply_preset(camera_, preset);
  update();
}

void Viewport::reset_camera() {
  camera_ = OrbitCamera{};
  floor_ = FloorArea{};
  if (!pose_.joints.empty()) follow(camera_, pose_.joints.front(), 1e3f);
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
  painter.setRenderHint(QPainter::Antialiasing);
  draw_contact_shadows(painter, camera_, size(), pose_);
  draw_skeleton(painter);
  draw_face(painter);
  if (record_badge_) draw_record_badge(painter, QPoint(width() - 10, 8), *record_badge_);
  texts_.draw(painter, QPoint(10, 8), caption_, QColor(200, 200, 200));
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
  draw_floor(painter, camera_, size(), floor_);
  draw_axis_marker(painter, camera_, QRect(width() - 80, height() - 80, 70, 70));
  return still_layer_;
}

void Viewport::draw_skeleton(QPainter& painter) const {
  const auto& joints = pose_.joints;
  const auto& parents = pose_.skeleton.parents;
  if (joints.size() != parents.size()) return;
  std::vector<std::optional<QPointF>> points;
  for (const QVector3D& joint : joints) points.push_back(camera_.project(joint, size()));
  painter.setRenderHint(QPainter::Antialiasing, false);
  // One call per colour: a pen change per bone costs more than the bone.
  std::map<QRgb, QVector<QLineF>> bones;
  for (std::size_t j = 0; j < joints.size(); ++j) {
    const int parent = parents[j];
    if (parent < 0 || !points[j] || !points[parent]) continue;
    bones[bone_color(pose_.skeleton.names[j]).rgb()].append(QLineF(*points[parent], *points[j]));
  }
  for (const EndSitePoint& tip : pose_.end_sites) {
    const auto at = camera_.project(tip.position, size());
    if (tip.bone < 0 || static_cast<std::size_t>(tip.bone) >= points.size() || !at ||
        !points[tip.bone])
      continue;
    bones[bone_color(pose_.skeleton.names[tip.bone]).rgb()].append(QLineF(*points[tip.bone], *at));
  }
  for (const auto& [color, lines] : bones) {
    painter.setPen(QPen(QColor(color), 3, Qt::SolidLine, Qt::FlatCap));
    painter.drawLines(lines);
  }
  // A joint is a stamp of one small round image: far cheaper than an ellipse each.
  static const QImage dot = joint_dot();
  const QPointF centre(dot.width() / 2.0, dot.height() / 2.0);
  for (const auto& point : points)
    if (point) painter.drawImage(*point - centre, dot);
}

void Viewport::draw_face(QPainter& painter) const {
  const auto bars = top_expressions(pose_.expression_names, pose_.weights, kFaceBars);
  if (bars.empty()) {
    if (!pose_.face_note.empty()) draw_face_note(painter, QString::fromStdString(pose_.face_note));
    return;
  }
  const int row = 18, label = 175, bar = 120;
  QRect box(10, height() - 10 - row * (static_cast<int>(bars.size()) + 1), label + bar + 60,
            row * (static_cast<int>(bars.size()) + 1));
  painter.fillRect(box, QColor(0, 0, 0, 120));
  // Rendered texts are kept: names and two-decimal weights repeat frame after frame.
  const QColor text_color(220, 220, 220);
  const int text_top = (row - painter.fontMetrics().height()) / 2;
  texts_.draw(painter, QPoint(box.left() + 8, box.top() + text_top), "Face", text_color);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const int y = box.top() + row * (static_cast<int>(i) + 1);
    texts_.draw(painter, QPoint(box.left() + 8, y + text_top), QString::fromStdString(bars[i].name),
                text_color);
    const double weight = std::clamp(bars[i].weight, 0.0, 1.0);
    painter.fillRect(QRect(box.left() + label, y + 4, bar, row - 8), QColor(60, 60, 70));
    painter.fillRect(QRect(box.left() + label, y + 4, static_cast<int>(bar * weight), row - 8),
                     QColor(120, 220, 140));
    texts_.draw(painter, QPoint(box.left() + label + bar + 4, y + text_top),
                QString::number(bars[i].weight, 'f', 2), text_color);
  }
}

void Viewport::mousePressEvent(QMouseEvent* event) {
  drag_from_ = event->pos();
}

void Viewport::draw_face_note(QPainter& painter, const QString& note) const {
  const QRect box(10, height() - 10 - 28, painter.fontMetrics().horizontalAdvance(note) + 24, 28);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 120));
  painter.drawRoundedRect(box, 6, 6);
  painter.setPen(QColor(220, 200, 150));
  painter.drawText(box, Qt::AlignCenter, note);
}

void Viewport::mouseMoveEvent(QMouseEvent* event) {
  const QPoint delta = event->pos() - drag_from_;
  drag_from_ = event->pos();
  camera_.orbit(-delta.x() * kDegreesPerPixel, delta.y() * kDegreesPerPixel);
  update();
}

void Viewport::wheelEvent(QWheelEvent* event) {
  camera_.zoom(std::pow(0.999f, static_cast<float>(event->angleDelta().y())));
  update();
}

void Viewport::mouseDoubleClickEvent(QMouseEvent*) {
  reset_camera();
}

std::string face_note(const FacialDeviceModel* face, const std::string& body_avatar) {
  const std::string& avatar = face && !face->avatar.empty() ? face->avatar : body_avatar;
  const std::string whose = avatar.empty() ? "the avatar" : avatar;
  if (!face) return body_avatar.empty() ? "" : "Face of " + whose + ": not captured";
  if (face->latest.empty()) return "Face of " + whose + ": not driven (no face frames)";
  return "";
}

ViewportPose current_device_pose() {
  ViewportPose pose;
  const MocapManagerModel& manager = MocapManagerModel::instance();
  if (const BodyDeviceModel* body = manager.body_device()) {
    pose.avatar = body->avatar;
    try {
      pose.skeleton = skeleton_from(body->bones);
      // Before the first frame the avatar stands in the device's T-pose.
      const auto& blocks = body->latest.empty() ? body->t_pose : body->latest;
      pose.joints = view_positions(pose.skeleton, blocks, body->settings);
      pose.end_sites = view_end_sites(pose.skeleton, body->t_pose, blocks, body->settings);
    } catch (const std::invalid_argument&) {
      pose.joints.clear();  // not set up yet, or a frame of another shape
      pose.end_sites.clear();
    }
  }
  const FacialDeviceModel* face = manager.facial_device();
  if (face) {
    pose.expression_names = face->expression_names;
    pose.weights = face->latest;
  }
  pose.face_note = face_note(face, pose.avatar);
  return pose;
}

}  // namespace orvinta::standin::host
