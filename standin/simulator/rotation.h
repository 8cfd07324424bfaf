// The frame's angle convention: angles about x, y, z in degrees, applied roll
// (z) first, then pitch (x), then yaw (y) -- QQuaternion's Euler convention.
#pragma once

#include <QQuaternion>
#include <array>

namespace orvinta::sim {

struct EulerAngles {
  double x = 0, y = 0, z = 0;  // pitch, yaw, roll in degrees
};

QQuaternion quaternion_of(const EulerAngles& angles);

// Angles in QQuaternion::toEulerAngles' ranges (pitch -90..90, yaw and roll -180..180).
EulerAngles angles_of(const QQuaternion& rotation);

// Normalises angles by a round trip through a quaternion.
inline EulerAngles canonical(const EulerAngles& angles) {
  return angles_of(quaternion_of(angles));
}

}  // namespace orvinta::sim
