#include "core/body_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/rotation_batch.h"
#include "core/skeleton_tables.h"

namespace orvinta::core {
namespace {

bool smooth_hip(std::vector<double>& numbers, double s, BodyState& state) {
  double* hip[] = {&state.hip_x, &state.hip_y, &state.hip_z};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    if (!std::isfinite(numbers[axis])) return false;
    *hip[axis] = *hip[axis] * (1.0 - s) + numbers[axis] * s;
    numbers[axis] = *hip[axis];
  }
  return true;
}

bool to_float(double value, float& out) {
  if (!(std::fabs(value) < kFloatLimit)) return false;  // also NaN
  out = static_cast<float>(value);
  return true;
}

// The frame's angles of the leading bones as floats; returns how many bones
// have angles that are all numbers a float can hold.
std::size_t read_angles(const std::vector<double>& numbers, EulerBatch& angles) {
  for (std::size_t bone = 0; bone < kBoneCount; ++bone) {
    const double* a = numbers.data() + bone * kBlockSize + 3;
    if (!to_float(a[0], angles.pitch[bone]) || !to_float(a[1], angles.yaw[bone]) ||
        !to_float(a[2], angles.roll[bone]))
      return bone;
  }
  return kBoneCount;
}

// The spare lanes past the last bone hold the identity, so they compute calmly.
void pad_lanes(std::size_t from, EulerBatch& angles, QuaternionBatch& stored) {
  for (std::size_t lane = from; lane < kRotationLanes; ++lane) {
    angles.pitch[lane] = angles.yaw[lane] = angles.roll[lane] = 0;
    stored.w[lane] = 1;
    stored.x[lane] = stored.y[lane] = stored.z[lane] = 0;
  }
}

// One bone exactly as QQuaternion does it, for the lanes the batch leaves out.
QQuaternion smooth_one(const QQuaternion& stored, const EulerBatch& angles, std::size_t bone,
                       float s) {
  return QQuaternion::slerp(
      stored, QQuaternion::fromEulerAngles(angles.pitch[bone], angles.yaw[bone], angles.roll[bone]),
      s);
}

// Rotations of the first `count` bones smoothed towards the frame, their
// Euler angles written back into the frame.
void smooth_rotations(std::size_t count, std::vector<double>& numbers, float s, EulerBatch& angles,
                      BodyState& state) {
  QuaternionBatch stored, target, smoothed;
  for (std::size_t bone = 0; bone < count; ++bone) {
    const QQuaternion& q = state.quaternions[bone];
    stored.w[bone] = q.scalar(), stored.x[bone] = q.x(), stored.y[bone] = q.y(),
    stored.z[bone] = q.z();
  }
  pad_lanes(count, angles, stored);
  from_euler_angles(angles, target);
  // slerp's ends: the stored rotation at 0 or less, the frame's at 1 or more.
  const QuaternionBatch& result = s <= 0.0f ? stored : s >= 1.0f ? target : smoothed;
  if (&result == &smoothed) slerp(stored, target, s, smoothed);
  EulerBatch euler;
  to_euler_angles(result, euler);
  for (std::size_t bone = 0; bone < count; ++bone) {
    QQuaternion& q = state.quaternions[bone];
    double* out = numbers.data() + bone * kBlockSize + 3;
    if (outside_batch_range(angles, euler, bone)) {
      q = smooth_one(q, angles, bone, s);
      const QVector3D e = q.toEulerAngles();
      out[0] = e.x(), out[1] = e.y(), out[2] = e.z();
      continue;
    }
    q = QQuaternion(result.w[bone], result.x[bone], result.y[bone], result.z[bone]);
    out[0] = euler.pitch[bone], out[1] = euler.yaw[bone], out[2] = euler.roll[bone];
  }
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
  if (!is_array || numbers.size() != kBodyValueCount) return BodyResult::Ignored;
  if (!smooth_hip(numbers, sensitivity, state)) return BodyResult::Failed;
  EulerBatch angles;
  // A bad angle, or no stored rotation (no avatar chosen yet), ends the frame
  // at that bone; the bones before it are smoothed.
  const std::size_t count = std::min(read_angles(numbers, angles), state.quaternions.size());
  smooth_rotations(count, numbers, static_cast<float>(sensitivity), angles, state);
  if (count < kBoneCount) return BodyResult::Failed;
  return positions_finite(numbers) ? BodyResult::Send : BodyResult::Failed;
}

}  // namespace orvinta::core
