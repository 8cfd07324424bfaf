/*
 * Converts between Euler angles and quaternions through Qt, narrowing to float on the way in.
 */
#include "simulator/rotation.h"

namespace orvinta::sim {

QQuaternion quaternion_of(const EulerAngles& angles) {
  return QQuaternion::fromEulerAngles(static_cast<float>(angles.x), static_cast<float>(angles.y),
                                      static_cast<float>(angles.z));
}

EulerAngles angles_of(const QQuaternion& rotation) {
  // Normalised first, so callers may pass a quaternion of drifted length.
  const QVector3D v = rotation.normalized().toEulerAngles();
  return {v.x(), v.y(), v.z()};
}

}  // namespace orvinta::sim
