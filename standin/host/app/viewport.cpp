#include "viewport.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "standin_api.h"
#include "top_expressions.h"

namespace orvinta::standin::host {
namespace {

constexpr float kGridHalfSize = 200, kGridStep = 25;  // cm
constexpr std::size_t kFaceBars = 8;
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
}

void Viewport::set_pose(ViewportPose pose) {
  pose_ = std::move(pose);
  update();
}

void Viewport::set_caption(const QString& caption) {
  caption_ = caption;
  update();
}

void Viewport::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, height());
  sky.setColorAt(0, QColor(48, 52, 62));
  sky.setColorAt(1, QColor(22, 24, 30));
  painter.fillRect(rect(), sky);
  draw_grid(painter);
  draw_skeleton(painter);
  draw_face(painter);
  painter.setPen(QColor(200, 200, 200));
  painter.drawText(rect().adjusted(10, 8, -10, -8), Qt::AlignTop | Qt::AlignLeft, caption_);
  if (pose_.joints.empty())
    painter.drawText(rect(), Qt::AlignCenter,
                     "No body device yet: choose Plugins > Merrowdale Tech > Orvinta MoCap");
}

void Viewport::draw_grid(QPainter& painter) const {
  for (float v = -kGridHalfSize; v <= kGridHalfSize; v += kGridStep) {
    const bool axis = std::abs(v) < 1e-3f;
    painter.setPen(QPen(axis ? QColor(110, 110, 120) : QColor(70, 72, 80), axis ? 1.5 : 1));
    const auto a = camera_.project({v, 0, -kGridHalfSize}, size());
    const auto b = camera_.project({v, 0, kGridHalfSize}, size());
    const auto c = camera_.project({-kGridHalfSize, 0, v}, size());
    const auto d = camera_.project({kGridHalfSize, 0, v}, size());
    if (a && b) painter.drawLine(*a, *b);
    if (c && d) painter.drawLine(*c, *d);
  }
}

void Viewport::draw_skeleton(QPainter& painter) const {
  const auto& joints = pose_.joints;
  const auto& parents = pose_.skeleton.parents;
  if (joints.size() != parents.size()) return;
  std::vector<std::optional<QPointF>> points;
  for (const QVector3D& joint : joints) points.push_back(camera_.project(joint, size()));
  for (std::size_t j = 0; j < joints.size(); ++j) {
    const int parent = parents[j];
    if (parent < 0 || !points[j] || !points[parent]) continue;
    painter.setPen(QPen(bone_color(pose_.skeleton.names[j]), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(*points[parent], *points[j]);
  }
  for (const EndSitePoint& tip : pose_.end_sites) {
    const auto at = camera_.project(tip.position, size());
    if (tip.bone < 0 || static_cast<std::size_t>(tip.bone) >= points.size() || !at ||
        !points[tip.bone])
      continue;
    painter.setPen(
        QPen(bone_color(pose_.skeleton.names[tip.bone]), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(*points[tip.bone], *at);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 220, 120));
  for (const auto& point : points)
    if (point) painter.drawEllipse(*point, 2.5, 2.5);
}

void Viewport::draw_face(QPainter& painter) const {
  const auto bars = top_expressions(pose_.expression_names, pose_.weights, kFaceBars);
  if (bars.empty()) return;
  const int row = 18, label = 175, bar = 120;
  QRect box(10, height() - 10 - row * (static_cast<int>(bars.size()) + 1), label + bar + 60,
            row * (static_cast<int>(bars.size()) + 1));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 120));
  painter.drawRoundedRect(box, 6, 6);
  painter.setPen(QColor(220, 220, 220));
  painter.drawText(box.left() + 8, box.top() + row - 4, "Face");
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const int y = box.top() + row * (static_cast<int>(i) + 1);
    painter.setPen(QColor(220, 220, 220));
    painter.drawText(QRect(box.left() + 8, y, label - 8, row), Qt::AlignVCenter,
                     QString::fromStdString(bars[i].name));
    const double weight = std::clamp(bars[i].weight, 0.0, 1.0);
    painter.fillRect(QRect(box.left() + label, y + 4, bar, row - 8), QColor(60, 60, 70));
    painter.fillRect(QRect(box.left() + label, y + 4, static_cast<int>(bar * weight), row - 8),
                     QColor(120, 220, 140));
    painter.drawText(QRect(box.left() + label + bar + 4, y, 50, row), Qt::AlignVCenter,
                     QString::number(bars[i].weight, 'f', 2));
  }
}

void Viewport::mousePressEvent(QMouseEvent* event) {
  drag_from_ = event->pos();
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
  camera_ = OrbitCamera{};
  update();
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
  if (const FacialDeviceModel* face = manager.facial_device()) {
    pose.expression_names = face->expression_names;
    pose.weights = face->latest;
  }
  return pose;
}

}  // namespace orvinta::standin::host
