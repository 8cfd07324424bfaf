// The viewport's camera: orbits a target point in the view frame (Y up, Z front,
// left-handed, cm) and projects points to widget pixels.
#pragma once

#include <QMatrix4x4>
#include <QPointF>
#include <QSize>
#include <QVector3D>
#include <optional>
#include <vector>

#include "forward_kinematics.h"

namespace orvinta::standin::logic {

struct OrbitCamera {
  QVector3D target{0, 90, 0};
  float yaw = 0;         // degrees about the up axis from `facing`; 0 looks at the front
  float facing = 0;      // degrees: where the performer faces as the camera follows it, 0 for +z
  bool turning = false;  // following a turn of the performer's
  float pitch = 10;      // degrees above the floor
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
  QSize viewport() const { return viewport_; }

 private:
  QMatrix4x4 view_projection_;
  QSize viewport_;
};

enum class ViewPreset { Front, Side, Top };

// Looks at the target from the performer's front, its right side or from
// above (as `facing` has it), keeping the target and the distance.
void apply_preset(OrbitCamera& camera, ViewPreset preset);

// The body the camera frames: its joints, parents and end sites (view frame, cm).
struct BodyExtent {
  const std::vector<QVector3D>& joints;
  const std::vector<int>& parents;
  const std::vector<EndSitePoint>& tips;
};
// Aims at the body and steps back until it fits the viewport in every pose
// its bones allow, hands raised or stretched out included: the bones' lengths
// do not change, so the longest chain from the hips bounds where they reach.
void frame_body(OrbitCamera& camera, const BodyExtent& body, QSize viewport);

// Turns `facing` toward where the hips face (`hips_front`, view frame) by the
// share of the way that `seconds` of turning covers, once they face more than
// kTurnSlack away and then until they face the camera again, so that a
// performer who turns round is seen from the front again and one who twists
// in place leaves the camera still.
inline constexpr float kTurnSlack = 20;  // degrees
void turn_with(OrbitCamera& camera, const QVector3D& hips_front, float seconds);

// Moves the target's floor position toward `hips` (view frame, cm) by the
// share of the way that `seconds` of following covers, once the hips are more
// than kFollowSlack away, so that a performer who walks stays in view and one
// who sways in place leaves the camera still. The target's height stays.
inline constexpr float kFollowSlack = 40;  // cm
void follow(OrbitCamera& camera, const QVector3D& hips, float seconds);

}  // namespace orvinta::standin::logic
