#include "core/rotation_batch.h"

#include <cmath>

// Where the platform can pick a function's form when the library loads, the
// loops are also built for AVX2: eight lanes a vector instead of four. Both
// forms do the same IEEE float operations (no fused multiply-add), so they
// give the same bits; elsewhere the one portable form is built.
#if defined(__x86_64__) && defined(__ELF__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define ORVINTA_BATCH_LOOP __attribute__((target_clones("avx2", "default")))
// A helper of such a loop is built inside each form, not once for the default.
#define ORVINTA_BATCH_HELPER __attribute__((always_inline))
#endif
#endif
#ifndef ORVINTA_BATCH_LOOP
#define ORVINTA_BATCH_LOOP
#define ORVINTA_BATCH_HELPER
#endif

namespace orvinta::core {
namespace {

constexpr std::size_t kLanes = kRotationLanes;
constexpr double kPiDouble = 3.14159265358979323846;
constexpr float kPi = static_cast<float>(kPiDouble);
// Multiples k * pi/4 (k = 0 to 4) as a float and the part it leaves out, so
// the arc tangent adds them without losing the polynomial's accuracy.
constexpr float kQuarterPi = kPi / 4;
constexpr float kThreeQuarterPi = 3 * kQuarterPi;
constexpr float kQuarterPiTail = static_cast<float>(kPiDouble / 4 - kQuarterPi);
constexpr float kThreeQuarterPiTail = static_cast<float>(3 * kPiDouble / 4 - kThreeQuarterPi);

// Qt's qDegreesToRadians and qRadiansToDegrees for floats.
constexpr float kDegreesToRadians = static_cast<float>(kPiDouble / 180);
constexpr float kRadiansToDegrees = static_cast<float>(180 / kPiDouble);

// Qt compares floats with the double 0.0000001; a float is above that double
// exactly when it is above this float, the one just below it.
constexpr float kQtSlerpEpsilon = 0x1.ad7f28p-24f;
static_assert(double{kQtSlerpEpsilon} < 0.0000001 && double{0x1.ad7f2ap-24f} > 0.0000001);

// pi/2 in three parts with short leading parts: n * part is exact for every
// quadrant count the batch range allows, so the reduction loses nothing.
constexpr float kHalfPi1 = 1.5703125f;
constexpr float kHalfPi2 = 4.837512969970703125e-4f;
constexpr float kHalfPi3 = 7.54978995489188216e-8f;
constexpr float kRoundShift = 0x1.8p23f;  // adding and taking away rounds to a whole number

// Sine and cosine in float, branch-free: a quadrant reduction and minimax
// polynomials on [-pi/4, pi/4], within an ulp or two of the C library's.
inline void sin_cos(float r, float& s, float& c) {
  const float n = (r * (2 / kPi) + kRoundShift) - kRoundShift;
  const float y = ((r - n * kHalfPi1) - n * kHalfPi2) - n * kHalfPi3;
  const float z = y * y;
  const float sp = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * y + y;
  const float cp =
      ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z -
      0.5f * z + 1.0f;
  // The quadrant n mod 4, as -2 .. 2.
  const float q = n - 4 * ((n * 0.25f + kRoundShift) - kRoundShift);
  const bool odd = q == 1 || q == -1;
  const float sv = odd ? cp : sp, cv = odd ? sp : cp;
  s = (q < -0.5f || q > 1.5f) ? -sv : sv;
  c = (q > 0.5f || q < -1.5f) ? -cv : cv;
}

inline float sin_f(float r) {
  float s, c;
  sin_cos(r, s, c);
  return s;
}

// atan2 in float for finite arguments, branch-free: octant reduction, then a
// minimax polynomial of atan on [-tan(pi/8), tan(pi/8)].
inline float atan2_f(float y, float x) {
  const float ax = std::fabs(x), ay = std::fabs(y);
  const bool swap = ay > ax;
  const float num = swap ? ax : ay, den = swap ? ay : ax;
  const float a = num / (den == 0 ? 1.0f : den);  // 0 / 0 is 0
  const bool upper = a > 0.4142135623730950f;     // tan(pi/8)
  const float u = upper ? (a - 1) / (a + 1) : a;
  const float z = u * u;
  const float p = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z -
                   3.33329491539e-1f) *
                      z * u +
                  u;
  // r = p + k * pi/4 with the sign of p flipped where the folds mirror it.
  const float quarters = swap ? (upper ? 1.0f : 2.0f) : (upper ? 1.0f : 0.0f);
  const bool mirrored = std::signbit(x);
  const float k = mirrored ? 4.0f - quarters : quarters;
  const float signed_p = (swap != mirrored) ? -p : p;
  const bool three = k == 3.0f;
  const float head = three ? kThreeQuarterPi : k * kQuarterPi;  // exact for 0, 1, 2 and 4
  const float tail = three ? kThreeQuarterPiTail : k * kQuarterPiTail;
  return std::copysign((head + signed_p) + tail, y);
}

inline float asin_f(float v) {
  return atan2_f(v, std::sqrt((1 - v) * (1 + v)));
}
inline float acos_f(float v) {
  return atan2_f(std::sqrt((1 - v) * (1 + v)), v);
}

}  // namespace

ORVINTA_BATCH_LOOP void from_euler_angles(const EulerBatch& angles, QuaternionBatch& out) {
  for (std::size_t i = 0; i < kLanes; ++i) {
    float s1, c1, s2, c2, s3, c3;
    sin_cos(angles.yaw[i] * kDegreesToRadians * 0.5f, s1, c1);
    sin_cos(angles.roll[i] * kDegreesToRadians * 0.5f, s2, c2);
    sin_cos(angles.pitch[i] * kDegreesToRadians * 0.5f, s3, c3);
    const float c1c2 = c1 * c2;
    const float s1s2 = s1 * s2;
    out.w[i] = c1c2 * c3 + s1s2 * s3;
    out.x[i] = c1c2 * s3 + s1s2 * c3;
    out.y[i] = s1 * c2 * c3 - c1 * s2 * s3;
    out.z[i] = c1 * s2 * c3 - s1 * c2 * s3;
  }
}

ORVINTA_BATCH_LOOP void slerp(const QuaternionBatch& from, const QuaternionBatch& to, float t,
                              QuaternionBatch& out) {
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
namespace {

// Qt normalises only a rotation whose length is visibly off 1.
inline bool needs_normalising(float length_squared) {
  return std::fabs(length_squared - 1.0f) > 0.00001f && std::fabs(length_squared) > 0.00001f;
}

inline float length_squared_at(const QuaternionBatch& q, std::size_t i) {
  const float w = q.w[i], x = q.x[i], y = q.y[i], z = q.z[i];
  return x * x + y * y + z * z + w * w;
}

// With `normalise` false no lane is off its length, so the nine divisions,
// each by 1, are left out: dividing by 1 changes no bit.
template <bool normalise>
ORVINTA_BATCH_HELPER inline void to_euler_lanes(const QuaternionBatch& rotations, EulerBatch& out) {
  for (std::size_t i = 0; i < kLanes; ++i) {
    const float w = rotations.w[i], x = rotations.x[i], y = rotations.y[i], z = rotations.z[i];
    float xx = x * x, xy = x * y, xz = x * z, xw = x * w, yy = y * y, yz = y * z, yw = y * w,
          zz = z * z, zw = z * w;
    if constexpr (normalise) {
      const float length_squared = xx + yy + zz + w * w;
      const float d = needs_normalising(length_squared) ? length_squared : 1.0f;
      xx /= d, xy /= d, xz /= d, xw /= d, yy /= d, yz /= d, yw /= d, zz /= d, zw /= d;
    }
    const float pitch = asin_f(-2.0f * (yz - xw));
    const float yaw = atan2_f(2.0f * (xz + yw), 1.0f - 2.0f * (xx + yy));
    const float roll = atan2_f(2.0f * (xy + zw), 1.0f - 2.0f * (xx + zz));
    out.pitch[i] = pitch * kRadiansToDegrees;
    out.yaw[i] = yaw * kRadiansToDegrees;
    out.roll[i] = roll * kRadiansToDegrees;
  }
}

}  // namespace

ORVINTA_BATCH_LOOP void to_euler_angles(const QuaternionBatch& rotations, EulerBatch& out) {
  int off_length = 0;  // a count, not a bool: the loop vectorises as a sum
  for (std::size_t i = 0; i < kLanes; ++i)
    off_length += needs_normalising(length_squared_at(rotations, i)) ? 1 : 0;
  if (off_length > 0)
    to_euler_lanes<true>(rotations, out);
  else
    to_euler_lanes<false>(rotations, out);
}

}  // namespace orvinta::core
