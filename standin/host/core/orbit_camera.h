// The viewport's camera: orbits a target point in the view frame (Y up, Z front,
// left-handed, cm) and projects points to widget pixels.
#pragma once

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

}  // namespace orvinta::standin::host
