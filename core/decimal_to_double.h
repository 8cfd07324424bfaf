// The double nearest to a decimal, for the decimals frames carry. Pure.
#pragma once

#include <cfloat>
#include <cstdint>

namespace orvinta::stream {

namespace decimal_detail {

// With one rounding per operation (no wider registers in between), a whole
// number up to 2^53 times or over an exact power of ten is already the
// nearest double.
inline constexpr bool kOneRoundingPerOperation = FLT_EVAL_METHOD == 0;
inline constexpr std::uint64_t kExactDigitsLimit = std::uint64_t{1} << 53;
inline constexpr int kPowerLimit = 22;
inline constexpr double kPowersOfTen[kPowerLimit + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// digits / 10^k for digits beyond 2^53, k from 1 to kPowerLimit.
bool nearest_quotient(std::uint64_t digits, int k, double& out);

}  // namespace decimal_detail

// Sets `out` to digits * 10^exponent rounded to the nearest double (ties to
// even), as a correctly rounding parser does. Returns false, leaving `out`
// alone, where this quick form does not reach: powers of ten beyond 10^22 or
// below 10^-22, or more than 2^53 in `digits` with a positive exponent.
// Inline: frames carry hundreds of numbers, nearly all on the first path.
inline bool decimal_to_double(std::uint64_t digits, int exponent, double& out) {
  using namespace decimal_detail;
  if constexpr (!kOneRoundingPerOperation) return false;
  if (exponent < -kPowerLimit || exponent > kPowerLimit) return false;
  if (digits <= kExactDigitsLimit) {
    const auto whole = static_cast<double>(digits);
    out = exponent < 0 ? whole / kPowersOfTen[-exponent] : whole * kPowersOfTen[exponent];
    return true;
  }
  if (exponent == 0) {
    out = static_cast<double>(digits);  // a correctly rounded conversion
    return true;
  }
  if (exponent > 0) return false;
  return nearest_quotient(digits, -exponent, out);
}

}  // namespace orvinta::stream
