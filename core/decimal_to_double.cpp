#include "core/decimal_to_double.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>

namespace orvinta::stream::decimal_detail {
namespace {

constexpr auto kPowersOfFive = [] {
  std::array<std::uint64_t, kPowerLimit + 1> powers{1};
  for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * 5;
  return powers;
}();

// An unsigned 128-bit number in two halves, as far as the check needs one.
struct Wide {
  std::uint64_t high = 0, low = 0;

  int bits() const { return high ? 64 + std::bit_width(high) : std::bit_width(low); }
  Wide shifted_left(int by) const {
    if (by == 0) return *this;
    if (by >= 64) return {low << (by - 64), 0};
    return {(high << by) | (low >> (64 - by)), low << by};
  }
  friend bool operator==(const Wide&, const Wide&) = default;
  friend bool operator<(const Wide& a, const Wide& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  }
};

Wide multiply(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_low = a & 0xffffffffu, a_high = a >> 32;
  const std::uint64_t b_low = b & 0xffffffffu, b_high = b >> 32;
  const std::uint64_t low_low = a_low * b_low, high_low = a_high * b_low;
  const std::uint64_t low_high = a_low * b_high, high_high = a_high * b_high;
  const std::uint64_t middle = (low_low >> 32) + (high_low & 0xffffffffu) + low_high;
  return {high_high + (high_low >> 32) + (middle >> 32), (middle << 32) | (low_low & 0xffffffffu)};
}

// Shifts both sides of a comparison by whole powers of two so that neither
// has a negative power left; false when a side would not fit.
bool align(Wide& a, Wide& b, int power_of_two_on_b) {
  Wide& grown = power_of_two_on_b >= 0 ? b : a;
  const int by = power_of_two_on_b >= 0 ? power_of_two_on_b : -power_of_two_on_b;
  if (grown.bits() + by > 128) return false;
  grown = grown.shifted_left(by);
  return true;
}

// The sign of (digits / 10^k) - (multiple * 2^power), found exactly; false
// when the numbers do not fit the check.
bool compare_quotient(std::uint64_t digits, int k, std::uint64_t multiple, int power, int& sign) {
  // digits / (5^k 2^k) against multiple 2^power: digits against multiple 5^k 2^(power + k).
  Wide left{0, digits}, right = multiply(multiple, kPowersOfFive[k]);
  if (!align(left, right, power + k)) return false;
  sign = left == right ? 0 : right < left ? 1 : -1;
  return true;
}

// Whether the decimal lies beyond the midpoint between `x` (positive, normal,
// M 2^E) and its neighbour above (`up`) or below; at the midpoint itself the
// neighbour with an even M wins.
bool beyond_midpoint(std::uint64_t digits, int k, double x, bool up, bool& beyond) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int exponent = static_cast<int>(bits >> 52) - 1075;
  // The midpoint below a power of two is nearer: its neighbour has half the spacing.
  const bool power_of_two = mantissa == (std::uint64_t{1} << 52);
  const std::uint64_t multiple = up             ? 2 * mantissa + 1
                                 : power_of_two ? 4 * mantissa - 1
                                                : 2 * mantissa - 1;
  const int power = up || !power_of_two ? exponent - 1 : exponent - 2;
  int sign;
  if (!compare_quotient(digits, k, multiple, power, sign)) return false;
  const bool odd = (mantissa & 1) != 0;
  beyond = up ? (sign > 0 || (sign == 0 && odd)) : (sign < 0 || (sign == 0 && odd));
  return true;
}

}  // namespace

// The quotient of two roundings is within an ulp or two of the nearest
// double; exact comparisons with the midpoints around it move it there.
bool nearest_quotient(std::uint64_t digits, int k, double& out) {
  double x = static_cast<double>(digits) / kPowersOfTen[k];
  for (int step = 0; step < 4; ++step) {
    bool above = false, below = false;
    if (!beyond_midpoint(digits, k, x, true, above)) return false;
    if (!above && !beyond_midpoint(digits, k, x, false, below)) return false;
    if (!above && !below) {
      out = x;
      return true;
    }
    x = std::nextafter(x, above ? HUGE_VAL : 0.0);
  }
  return false;
}

}  // namespace orvinta::stream::decimal_detail
