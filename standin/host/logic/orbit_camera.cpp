#include "orbit_camera.h"

#include <QMatrix4x4>
#include <QVector2D>
#include <algorithm>
#include <cmath>

namespace orvinta::standin::logic {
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
  const float y = (yaw + facing) * kPi / 180, p = pitch * kPi / 180;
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
  projection.perspective(camera.field_of_view, float(viewport.width()) / float(viewport.height()),
                         1.0f, 100000.0f);
  view_projection_ = projection * view;
}

std::optional<QPointF> Projector::operator()(const QVector3D& point) const {
  if (viewport_.isEmpty()) return std::nullopt;
  const QVector4D clip = view_projection_ * QVector4D(right_handed(point), 1);
  if (clip.w() <= 1e-3f) return std::nullopt;
  const float x = clip.x() / clip.w(), y = clip.y() / clip.w();
  return QPointF((x + 1) * 0.5 * viewport_.width(), (1 - y) * 0.5 * viewport_.height());
}

}  // namespace orvinta::standin::logic

namespace orvinta::standin::logic {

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

namespace {

// Degrees from `from` to `to` the short way round, -180..180.
float turn_between(float from, float to) {
  return std::remainder(to - from, 360.0f);
}

}  // namespace

void frame_body(OrbitCamera& camera, const BodyExtent& body, QSize viewport) {
  if (body.joints.empty() || body.parents.size() != body.joints.size() || viewport.isEmpty())
    return;
  // Each joint's distance from the hips along the bones, the farthest it can be.
  std::vector<float> along(body.joints.size(), 0);
  float reach = 0;
  for (std::size_t j = 1; j < body.joints.size(); ++j) {
    const int p = body.parents[j];
    if (p < 0) continue;
    along[j] = along[static_cast<std::size_t>(p)] +
               (body.joints[j] - body.joints[static_cast<std::size_t>(p)]).length();
    reach = std::max(reach, along[j]);
  }
  for (const EndSitePoint& tip : body.tips)
    if (tip.bone >= 0 && static_cast<std::size_t>(tip.bone) < body.joints.size()) {
      const auto b = static_cast<std::size_t>(tip.bone);
      reach = std::max(reach, along[b] + (tip.position - body.joints[b]).length());
    }
  // Everything lies within `reach` of the hips and above the floor: a sphere
  // around the middle of floor and top holds that ball's top, its widest ring
  // at hip height and its ring on the floor.
  const QVector3D hips = body.joints.front();
  const float hip_height = std::max(hips.y(), 0.0f), top = hip_height + reach, middle = top / 2;
  const float floor_ring = std::sqrt(std::max(reach * reach - hip_height * hip_height, 0.0f));
  const float radius =
      1.05f * std::max({top - middle, std::hypot(reach, middle - hip_height),
                        reach > hip_height ? std::hypot(floor_ring, middle) : middle});
  const float half_fov = camera.field_of_view * kPi / 360;
  const float aspect = float(viewport.width()) / float(viewport.height());
  const float narrowest = std::min(half_fov, std::atan(std::tan(half_fov) * aspect));
  camera.target = {hips.x(), middle, hips.z()};
  camera.distance = std::clamp(radius / std::sin(narrowest), 30.0f, 5000.0f);
}

void turn_with(OrbitCamera& camera, const QVector3D& hips_front, float seconds) {
  constexpr float kTimeConstant = 0.8f;  // s to cover about two thirds of the way
  constexpr float kSettled = 2;          // degrees: the turn is done
  if (std::hypot(hips_front.x(), hips_front.z()) < 1e-3f) return;  // facing straight up or down
  const float wanted = std::atan2(hips_front.x(), hips_front.z()) * 180 / kPi;
  const float off = turn_between(camera.facing, wanted);
  // Once turning, on until the front is seen again.
  if (!camera.turning && std::abs(off) <= kTurnSlack) return;
  camera.turning = std::abs(off) > kSettled;
  if (!camera.turning) return;
  const float share = 1.0f - std::exp(-std::max(seconds, 0.0f) / kTimeConstant);
  camera.facing = std::remainder(camera.facing + off * share, 360.0f);
}

}  // namespace orvinta::standin::logic
