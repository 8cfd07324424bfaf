#include "orbit_camera.h"

#include <QMatrix4x4>
#include <QVector2D>
#include <algorithm>
#include <cmath>

namespace orvinta::standin::host {
namespace {

constexpr float kPi = 3.14159265f;
// Qt's matrices are right-handed: the view frame's z flips on the way in.
QVector3D right_handed(const QVector3D& p) {
  return {p.x(), p.y(), -p.z()};
}

}  // namespace

void OrbitCamera::orbit(float yaw_degrees, float pitch_degrees) {
  yaw = std::fmod(yaw + yaw_degrees, 360.0f);
  pitch = std::clamp(pitch + pitch_degrees, -89.0f, 89.0f);
}

void OrbitCamera::zoom(float factor) {
  if (factor > 0) distance = std::clamp(distance * factor, 30.0f, 5000.0f);
}

QVector3D OrbitCamera::eye() const {
  const float y = yaw * kPi / 180, p = pitch * kPi / 180;
  // The avatar faces +z: at yaw 0 the camera stands in front of it.
  return target +
         distance * QVector3D(std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p));
}

std::optional<QPointF> OrbitCamera::project(const QVector3D& point, QSize viewport) const {
  return Projector(*this, viewport)(point);
}

Projector::Projector(const OrbitCamera& camera, QSize viewport) : viewport_(viewport) {
  if (viewport.isEmpty()) return;
  QMatrix4x4 view;
  view.lookAt(right_handed(camera.eye()), right_handed(camera.target), {0, 1, 0});
  QMatrix4x4 projection;
  projection.perspective(camera.field_of_view,
                         float(viewport.width()) / float(viewport.height()), 1.0f, 100000.0f);
  view_projection_ = projection * view;
}

std::optional<QPointF> Projector::operator()(const QVector3D& point) const {
  if (viewport_.isEmpty()) return std::nullopt;
  const QVector4D clip = view_projection_ * QVector4D(right_handed(point), 1);
  if (clip.w() <= 1e-3f) return std::nullopt;
  const float x = clip.x() / clip.w(), y = clip.y() / clip.w();
  return QPointF((x + 1) * 0.5 * viewport_.width(), (1 - y) * 0.5 * viewport_.height());
}

}  // namespace orvinta::standin::host

namespace orvinta::standin::host {

void apply_preset(OrbitCamera& camera, ViewPreset preset) {
  struct Angles {
    float yaw, pitch;
  };
  // The avatar faces +z and its right side is +x.
  constexpr Angles kAngles[] = {{0, 5}, {90, 5}, {0, 89}};
  const Angles& a = kAngles[static_cast<int>(preset)];
  camera.yaw = a.yaw;
  camera.pitch = a.pitch;
}

void follow(OrbitCamera& camera, const QVector3D& hips, float seconds) {
  constexpr float kTimeConstant = 0.35f;  // s to cover about two thirds of the way
  const QVector2D offset(hips.x() - camera.target.x(), hips.z() - camera.target.z());
  const float distance = offset.length();
  if (distance <= kFollowSlack) return;  // swaying in place moves no camera
  const float share = 1.0f - std::exp(-std::max(seconds, 0.0f) / kTimeConstant);
  // Toward the edge of the slack circle around the hips, not onto them.
  const QVector2D step = offset * ((distance - kFollowSlack) / distance) * share;
  camera.target.setX(camera.target.x() + step.x());
  camera.target.setZ(camera.target.z() + step.y());
}

}  // namespace orvinta::standin::host
