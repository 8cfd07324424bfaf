// QQuaternion's fromEulerAngles, slerp and toEulerAngles for every bone of a
// frame at once. The same single-precision formulas, step for step, laid out
// as structure-of-arrays loops without branches so the compiler vectorises
// them. Every loop works in float alone (sines, cosines and arc tangents by
// float polynomials within an ulp or two of the C library's), so a vector
// holds four lanes or more and no loop mixes lane widths.
#pragma once

#include <cmath>
#include <cstddef>

namespace orvinta::core {

inline constexpr std::size_t kRotationLanes = 64;  // 59 bones, padded to whole vectors

struct EulerBatch {  // degrees: x (pitch), y (yaw), z (roll)
  alignas(64) float pitch[kRotationLanes];
  alignas(64) float yaw[kRotationLanes];
  alignas(64) float roll[kRotationLanes];
};

struct QuaternionBatch {
  alignas(64) float w[kRotationLanes];
  alignas(64) float x[kRotationLanes];
  alignas(64) float y[kRotationLanes];
  alignas(64) float z[kRotationLanes];
};

// Lanes where the batch form is not held to Qt's result: an angle so large
// that its sine needs more than a short range reduction, or a rotation so near
// the pole (|pitch| above this) that one bit of a quaternion moves the
// angles by more than the accuracy the bridge promises. Those lanes are
// recomputed with QQuaternion itself.
inline constexpr float kBatchAngleLimit = 1e6f;
inline constexpr float kBatchPitchLimit = 60.0f;

void from_euler_angles(const EulerBatch& angles, QuaternionBatch& out);
// t strictly between 0 and 1; the caller handles the ends as Qt does.
void slerp(const QuaternionBatch& from, const QuaternionBatch& to, float t, QuaternionBatch& out);
void to_euler_angles(const QuaternionBatch& rotations, EulerBatch& out);

// True for lanes the batch form leaves to QQuaternion (see above). Asked
// once a bone, so inline.
inline bool outside_batch_range(const EulerBatch& frame, const EulerBatch& result,
                                std::size_t lane) {
  return !(std::fabs(frame.pitch[lane]) < kBatchAngleLimit &&
           std::fabs(frame.yaw[lane]) < kBatchAngleLimit &&
           std::fabs(frame.roll[lane]) < kBatchAngleLimit &&
           std::fabs(result.pitch[lane]) <= kBatchPitchLimit);
}

}  // namespace orvinta::core
