// The viewport's camera: orbits a target point in the view frame (Y up, Z front,
// left-handed, cm) and projects points to widget pixels.
#pragma once

#include <QMatrix4x4>
#include <QPointF>
#include <QSize>
#include <QVector3D>
#include <optional>

namespace orvinta::standin::host {

struct OrbitCamera {
  QVector3D target{0, 90, 0};
  float yaw = 0;     // degrees about the up axis; 0 looks at the avatar's front
  float pitch = 10;  // degrees above the floor
  float distance = 400;
  float field_of_view = 40;

  void orbit(float yaw_degrees, float pitch_degrees);  // pitch stays within ±89
  void zoom(float factor);                             // distance stays within 30..5000 cm
  QVector3D eye() const;
  // Null for a point behind the camera.
  std::optional<QPointF> project(const QVector3D& point, QSize viewport) const;
};

// One camera's view of a viewport of one size: the matrices are built once,
// for the many points a paint projects.
class Projector {
 public:
  Projector(const OrbitCamera& camera, QSize viewport);
  // Null for a point behind the camera, and for an empty viewport.
  std::optional<QPointF> operator()(const QVector3D& point) const;

 private:
  QMatrix4x4 view_projection_;
  QSize viewport_;
};

enum class ViewPreset { Front, Side, Top };

// Looks at the target from the avatar's front, its right side or from above,
// keeping the target and the distance.
void apply_preset(OrbitCamera& camera, ViewPreset preset);

// Moves the target's floor position toward `hips` (view frame, cm) by the
// share of the way that `seconds` of following covers, once the hips are more
// than kFollowSlack away, so that a performer who walks stays in view and one
// who sways in place leaves the camera still. The target's height stays.
inline constexpr float kFollowSlack = 40;  // cm
void follow(OrbitCamera& camera, const QVector3D& hips, float seconds);

}  // namespace orvinta::standin::host
