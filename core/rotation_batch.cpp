#include "core/rotation_batch.h"

#include <cmath>
#include <cstdint>

namespace orvinta::stream {
namespace {

// Qt compares floats with the double 0.0000001; a float is above that double
// exactly when it is above this float, the one just below it. A float
// comparison keeps the slerp loop in one lane width, so it vectorises.
constexpr float kQtSlerpEpsilon = 0x1.ad7f28p-24f;
static_assert(double{kQtSlerpEpsilon} < 0.0000001 && double{0x1.ad7f2ap-24f} > 0.0000001);

constexpr std::size_t kLanes = kRotationLanes;
constexpr double kPi = 3.14159265358979323846;

// Qt's qDegreesToRadians and qRadiansToDegrees for floats.
constexpr float kDegreesToRadians = static_cast<float>(kPi / 180);
constexpr float kRadiansToDegrees = static_cast<float>(180 / kPi);

// pi/2 in three parts: n * part is exact for every n the batch range allows,
// so the reduction loses nothing that the float result could show.
constexpr double kHalfPi1 = static_cast<float>(kPi / 2);
constexpr double kHalfPi2 = static_cast<float>(kPi / 2 - kHalfPi1);
constexpr double kHalfPi3 = kPi / 2 - kHalfPi1 - kHalfPi2;
constexpr double kRoundShift = 0x1.8p52;  // adding and taking away rounds to a whole number

// Sine and cosine in double, branch-free: a quadrant reduction and Taylor
// polynomials on [-pi/4, pi/4], within 1e-11: far beyond float, no further.
inline void sin_cos(double r, double& s, double& c) {
  const double n = (r * (2 / kPi) + kRoundShift) - kRoundShift;
  const double y = ((r - n * kHalfPi1) - n * kHalfPi2) - n * kHalfPi3;
  const double z = y * y;
  const double sp =
      y + y * z *
              (-1.0 / 6 +
               z * (1.0 / 120 + z * (-1.0 / 5040 + z * (1.0 / 362880 + z * (-1.0 / 39916800)))));
  const double cp =
      1 + z * (-1.0 / 2 +
               z * (1.0 / 24 + z * (-1.0 / 720 + z * (1.0 / 40320 + z * (-1.0 / 3628800 +
                                                                         z * (1.0 / 479001600))))));
  // The quadrant n mod 4, as -2 .. 2.
  const double q = n - 4 * ((n * 0.25 + kRoundShift) - kRoundShift);
  const bool odd = q == 1 || q == -1;
  const double sv = odd ? cp : sp, cv = odd ? sp : cp;
  s = (q < -0.5 || q > 1.5) ? -sv : sv;
  c = (q > 0.5 || q < -1.5) ? -cv : cv;
}

inline float sin_f(float r) {
  double s, c;
  sin_cos(r, s, c);
  return static_cast<float>(s);
}

// atan2 in double for finite arguments, branch-free: octant reduction, then
// the Taylor series of atan on [0, tan(pi/8)].
inline double atan2_d(double y, double x) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  const bool swap = ay > ax;
  const double num = swap ? ax : ay, den = swap ? ay : ax;
  const double a = num / (den == 0 ? 1.0 : den);  // 0 / 0 is 0
  const bool upper = a > 0.41421356237309503;     // tan(pi/8)
  const double folded = (a - 1) / (a + 1);
  const double u = upper ? folded : a;
  const double z = u * u;
  double p = 1.0 / 23;  // truncated within 1e-10 of atan, far beyond float
  for (int k = 21; k >= 1; k -= 2) p = 1.0 / k - z * p;
  double r = (upper ? kPi / 4 : 0.0) + u * p;
  r = swap ? kPi / 2 - r : r;
  // copysign, not signbit: GCC does not vectorise signbit of a double.
  r = std::copysign(1.0, x) < 0 ? kPi - r : r;
  return std::copysign(r, y);
}

inline float atan2_f(float y, float x) {
  return static_cast<float>(atan2_d(y, x));
}
inline float asin_f(float v) {
  const double d = v;
  return static_cast<float>(atan2_d(d, std::sqrt((1 - d) * (1 + d))));
}
inline float acos_f(float v) {
  const double d = v;
  return static_cast<float>(atan2_d(std::sqrt((1 - d) * (1 + d)), d));
}

}  // namespace

void from_euler_angles(const EulerBatch& angles, QuaternionBatch& out) {
  for (std::size_t i = 0; i < kLanes; ++i) {
    const float pitch = angles.pitch[i] * kDegreesToRadians * 0.5f;
    const float yaw = angles.yaw[i] * kDegreesToRadians * 0.5f;
    const float roll = angles.roll[i] * kDegreesToRadians * 0.5f;
    double sd, cd;
    sin_cos(yaw, sd, cd);
    const float c1 = static_cast<float>(cd), s1 = static_cast<float>(sd);
    sin_cos(roll, sd, cd);
    const float c2 = static_cast<float>(cd), s2 = static_cast<float>(sd);
    sin_cos(pitch, sd, cd);
    const float c3 = static_cast<float>(cd), s3 = static_cast<float>(sd);
    const float c1c2 = c1 * c2;
    const float s1s2 = s1 * s2;
    out.w[i] = c1c2 * c3 + s1s2 * s3;
    out.x[i] = c1c2 * s3 + s1s2 * c3;
    out.y[i] = s1 * c2 * c3 - c1 * s2 * s3;
    out.z[i] = c1 * s2 * c3 - s1 * c2 * s3;
  }
}

void slerp(const QuaternionBatch& from, const QuaternionBatch& to, float t, QuaternionBatch& out) {
  for (std::size_t i = 0; i < kLanes; ++i) {
    float dot =
        from.w[i] * to.w[i] + from.x[i] * to.x[i] + from.y[i] * to.y[i] + from.z[i] * to.z[i];
    const float sign = dot < 0.0f ? -1.0f : 1.0f;  // the shorter way round
    dot = dot < 0.0f ? -dot : dot;
    // Nearly equal rotations: plain linear interpolation, as Qt falls back to.
    const float angle = acos_f(dot);
    const float sin_angle = sin_f(angle);
    const bool spherical = (1.0f - dot) > kQtSlerpEpsilon && sin_angle > kQtSlerpEpsilon;
    // Both forms are computed in every lane, so the loop has no branch.
    const float divisor = sin_angle > 0.0f ? sin_angle : 1.0f;
    const float spherical1 = sin_f((1.0f - t) * angle) / divisor;
    const float spherical2 = sin_f(t * angle) / divisor;
    const float factor1 = spherical ? spherical1 : 1.0f - t;
    const float factor2 = spherical ? spherical2 : t;
    out.w[i] = from.w[i] * factor1 + (sign * to.w[i]) * factor2;
    out.x[i] = from.x[i] * factor1 + (sign * to.x[i]) * factor2;
    out.y[i] = from.y[i] * factor1 + (sign * to.y[i]) * factor2;
    out.z[i] = from.z[i] * factor1 + (sign * to.z[i]) * factor2;
  }
}

void to_euler_angles(const QuaternionBatch& rotations, EulerBatch& out) {
  for (std::size_t i = 0; i < kLanes; ++i) {
    const float w = rotations.w[i], x = rotations.x[i], y = rotations.y[i], z = rotations.z[i];
    float xx = x * x, xy = x * y, xz = x * z, xw = x * w, yy = y * y, yz = y * z, yw = y * w,
          zz = z * z, zw = z * w;
    const float length_squared = xx + yy + zz + w * w;
    // Qt normalises only a rotation whose length is visibly off 1.
    const bool normalise =
        std::fabs(length_squared - 1.0f) > 0.00001f && std::fabs(length_squared) > 0.00001f;
    const float d = normalise ? length_squared : 1.0f;
    xx /= d, xy /= d, xz /= d, xw /= d, yy /= d, yz /= d, yw /= d, zz /= d, zw /= d;
    const float pitch = asin_f(-2.0f * (yz - xw));
    const float yaw = atan2_f(2.0f * (xz + yw), 1.0f - 2.0f * (xx + yy));
    const float roll = atan2_f(2.0f * (xy + zw), 1.0f - 2.0f * (xx + zz));
    out.pitch[i] = pitch * kRadiansToDegrees;
    out.yaw[i] = yaw * kRadiansToDegrees;
    out.roll[i] = roll * kRadiansToDegrees;
  }
}

bool outside_batch_range(const EulerBatch& frame, const EulerBatch& result, std::size_t lane) {
  return !(std::fabs(frame.pitch[lane]) < kBatchAngleLimit &&
           std::fabs(frame.yaw[lane]) < kBatchAngleLimit &&
           std::fabs(frame.roll[lane]) < kBatchAngleLimit &&
           std::fabs(result.pitch[lane]) <= kBatchPitchLimit);
}

}  // namespace orvinta::stream
