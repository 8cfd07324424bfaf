#include "core/plain_frame_reader.h"

#include <simdjson.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/json_blank.h"
#include "core/json_number.h"

namespace orvinta::stream {
namespace {

// More digits than this might not fit in 64 bits.
constexpr int kMaxDigits = 19;
// The full parse keeps a whole number of up to this many digits as a 64-bit integer.
constexpr int kMaxIntegerDigits = 18;

// The double of digits * 10^exponent (up to 19 digits) by the conversion
// simdjson's full parse uses: every kernel runs the same exact algorithm, so
// the doubles are the full parse's to the bit on every processor. The kernel
// built in is the one every simdjson has in every build (the portable one
// is left out where the compiler may use AVX2). It declines the rare
// decimals that need its slow path, and those the line's full parse must read.
bool decimal_to_double(std::uint64_t digits, int exponent, double& out) {
  if (exponent < simdjson::internal::smallest_power || exponent > simdjson::internal::largest_power)
    return false;
  return simdjson::builtin::numberparsing::compute_float_64(exponent, digits, false, out);
}

// Up to 2^53 - 1 and 10^22 both numbers are exact doubles, so one IEEE
// division or multiplication gives the correctly rounded double of
// digits * 10^exponent: the one every exact conversion gives, the full
// parse's included. Most numbers capture servers write are of this kind.
constexpr std::uint64_t kLargestExactInteger = (std::uint64_t{1} << 53) - 1;
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool exact_decimal_to_double(std::uint64_t digits, int exponent, double& out) {
#if FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1  // a division rounds once, to nearest
  if (digits > kLargestExactInteger || exponent < -22 || exponent > 22) return false;
  const auto value = static_cast<double>(digits);
  out = exponent < 0 ? value / kExactPowersOfTen[-exponent] : value * kExactPowersOfTen[exponent];
  return true;
#else
  return false;
#endif
}

struct Cursor {
  const char* at;
  const char* end;

  bool done() const { return at == end; }
  bool next_is(char c) const { return at != end && *at == c; }
  bool take(char c) {
    if (!next_is(c)) return false;
    ++at;
    return true;
  }
  void skip_blanks() {
    while (at != end && is_json_blank(*at)) ++at;
  }
};

// A text of printable ASCII without escapes, quotes included.
bool read_text(Cursor& in, std::string_view& text) {
  if (!in.take('"')) return false;
  const char* start = in.at;
  for (; !in.done(); ++in.at) {
    const char c = *in.at;
    if (c == '"') {
      text = std::string_view(start, static_cast<std::size_t>(in.at - start));
      ++in.at;
      return true;
    }
    if (c < 0x20 || c > 0x7e || c == '\\') return false;
  }
  return false;
}

constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,     10000,
                                          100000, 1000000, 10000000, 100000000};

// Eight bytes of the line, the first in the lowest byte: how many of them,
// from the first on, are ASCII digits (0 to 8). A byte below '0' borrows from
// the bytes after it and one above '9' may carry into them, which changes
// only bytes past the first that is no digit.
int leading_digit_count(std::uint64_t bytes) {
  const std::uint64_t not_digit =
      ((bytes + 0x4646464646464646u) | (bytes - 0x3030303030303030u)) & 0x8080808080808080u;
  return not_digit ? std::countr_zero(not_digit) / 8 : 8;
}

// The value of the first `count` (1 to 8) digits of eight bytes: the others
// are shifted out, and the zeros shifted in stand before the digits.
std::uint64_t leading_digits_value(std::uint64_t bytes, int count) {
  constexpr std::uint64_t mask = 0x000000ff000000ffu;
  constexpr std::uint64_t hundreds = 100 + (std::uint64_t{1000000} << 32);
  constexpr std::uint64_t units = 1 + (std::uint64_t{10000} << 32);
  bytes = (bytes - 0x3030303030303030u) << (8 * (8 - count));
  bytes = bytes * 10 + (bytes >> 8);  // pairs of digits
  return (((bytes & mask) * hundreds) + (((bytes >> 16) & mask) * units)) >> 32;
}

// The digits from `p` on, appended to `digits` (wrapping past 64 bits: the
// caller refuses that by the count); returns where they end.
const char* read_digits(const char* p, const char* end, std::uint64_t& digits) {
  for (; p != end && is_decimal_digit(*p); ++p)
    digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
  return p;
}

// A fraction's digits, eight at a time while the line has eight bytes more:
// servers write from three to seventeen of them.
const char* read_fraction_digits(const char* p, const char* end, std::uint64_t& digits) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      std::uint64_t bytes;
      std::memcpy(&bytes, p, 8);
      const int count = leading_digit_count(bytes);
      if (count == 0) return p;
      digits = digits * kPowersOfTen[count] + leading_digits_value(bytes, count);
      p += count;
      if (count < 8) return p;
    }
  }
  return read_digits(p, end, digits);
}

// A JSON number from `p` on, when its double is found without the full
// parse; returns where it ends, or nullptr.
const char* read_number(const char* p, const char* end, double& out) {
  std::uint64_t digits = 0;
  JsonNumberShape number;  // set by the scan
  p = scan_json_number(
      p, end, number, [&digits](const char* q, const char* e) { return read_digits(q, e, digits); },
      [&digits](const char* q, const char* e) { return read_fraction_digits(q, e, digits); });
  if (!p || (p != end && is_decimal_digit(*p))) return nullptr;  // none, or a leading zero
  // A lone zero adds no digit.
  auto count = *number.whole == '0' ? 0 : number.whole_end - number.whole;
  int exponent = 0;
  bool integer = true;
  if (number.fraction) {
    exponent = -static_cast<int>(number.fraction_end - number.fraction);
    // Zeros before the first digit that is not zero add nothing to `digits`.
    const char* significant = number.fraction;
    if (count == 0)
      while (significant != number.fraction_end && *significant == '0') ++significant;
    count += number.fraction_end - significant;
    integer = false;
  }
  if (number.exponent_given) {
    exponent += number.exponent;
    integer = false;
  }
  if (count > (integer ? kMaxIntegerDigits : kMaxDigits)) return nullptr;
  if (integer) {
    // As the full parse converts its integer: "-0" is 0, not -0.0.
    const auto value = static_cast<std::int64_t>(digits);
    out = static_cast<double>(number.negative ? -value : value);
    return p;
  }
  if (!exact_decimal_to_double(digits, exponent, out) && !decimal_to_double(digits, exponent, out))
    return nullptr;
  if (number.negative) out = -out;
  return p;
}

bool read_numbers(Cursor& in, std::vector<double>& numbers) {
  numbers.clear();
  if (!in.take('[')) return false;
  in.skip_blanks();
  if (in.take(']')) return true;
  for (;;) {
    double number;
    in.at = read_number(in.at, in.end, number);
    if (!in.at) return false;
    numbers.push_back(number);
    in.skip_blanks();
    if (in.take(']')) return true;
    if (!in.take(',')) return false;
    in.skip_blanks();
  }
}

}  // namespace

bool read_plain_frame(std::string_view line, FrameKind& kind, FrameValues& values) {
  Cursor in{line.data(), line.data() + line.size()};
  in.skip_blanks();
  if (!in.take('{')) return false;
  bool has_type = false, has_values = false;
  do {
    in.skip_blanks();
    std::string_view key;
    if (!read_text(in, key)) return false;
    in.skip_blanks();
    if (!in.take(':')) return false;
    in.skip_blanks();
    if (key == "type" && !has_type) {
      std::string_view type;
      if (!read_text(in, type)) return false;
      kind = frame_kind_of(type);
      has_type = true;
    } else if (key == "values" && !has_values) {
      if (!read_numbers(in, values.numbers)) return false;
      has_values = true;
    } else {
      return false;
    }
    in.skip_blanks();
  } while (in.take(','));
  if (!in.take('}') || !has_type || !has_values) return false;
  in.skip_blanks();
  values.present = values.is_array = true;
  return in.done();
}

}  // namespace orvinta::stream
