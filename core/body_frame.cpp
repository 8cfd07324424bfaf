#include "core/body_frame.h"

#include <cmath>
#include <limits>

#include "core/skeleton_tables.h"

namespace orvinta::stream {
namespace {

using tables::kBlockSize;
using tables::kBoneCount;

bool smooth_hip(std::vector<double>& numbers, double s, BodyState& state) {
  double* hip[] = {&state.hip_x, &state.hip_y, &state.hip_z};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    if (!std::isfinite(numbers[axis])) return false;
    *hip[axis] = *hip[axis] * (1.0 - s) + numbers[axis] * s;
    numbers[axis] = *hip[axis];
  }
  return true;
}

// Doubles up to this size round to a finite float; casting a larger one is
// undefined, so it is caught before the cast.
constexpr double kFloatLimit = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;

bool to_float(double value, float& out) {
  if (!(std::fabs(value) < kFloatLimit)) return false;  // also NaN
  out = static_cast<float>(value);
  return true;
}

bool smooth_rotation(std::size_t bone, std::vector<double>& numbers, float s, BodyState& state) {
  double* angles = numbers.data() + bone * kBlockSize + 3;
  float pitch = 0, yaw = 0, roll = 0;
  if (!to_float(angles[0], pitch) || !to_float(angles[1], yaw) || !to_float(angles[2], roll))
    return false;
  if (bone >= state.quaternions.size()) return false;  // no avatar chosen yet
  QQuaternion target = QQuaternion::fromEulerAngles(pitch, yaw, roll);
  QQuaternion& stored = state.quaternions[bone];
  stored = QQuaternion::slerp(stored, target, s);
  QVector3D euler = stored.toEulerAngles();
  angles[0] = euler.x();
  angles[1] = euler.y();
  angles[2] = euler.z();
  return true;
}

// Bone positions other than the hips go to the device as received; the
// device must still never get a value that is not a number.
bool positions_finite(const std::vector<double>& numbers) {
  for (std::size_t bone = 1; bone < kBoneCount; ++bone)
    for (std::size_t axis = 0; axis < 3; ++axis)
      if (!std::isfinite(numbers[bone * kBlockSize + axis])) return false;
  return true;
}

}  // namespace

BodyResult apply_body_values(std::vector<double>& numbers, bool is_array, double sensitivity,
                             BodyState& state) {
  if (!is_array || numbers.size() != tables::kBodyValueCount) return BodyResult::Ignored;
  if (!smooth_hip(numbers, sensitivity, state)) return BodyResult::Failed;
  for (std::size_t bone = 0; bone < kBoneCount; ++bone)
    if (!smooth_rotation(bone, numbers, static_cast<float>(sensitivity), state))
      return BodyResult::Failed;
  return positions_finite(numbers) ? BodyResult::Send : BodyResult::Failed;
}

}  // namespace orvinta::stream
