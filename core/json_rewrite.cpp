#include "core/json_rewrite.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "core/json_number.h"

namespace orvinta::core {
namespace {

// Length of the JSON number that starts `s`, or 0 when it is none.
std::size_t number_length(std::string_view s) {
  const char* const begin = s.data();
  const char* const end = scan_json_number(begin, begin + s.size());
  return end ? static_cast<std::size_t>(end - begin) : 0;
}

// a + b, held at the ends of the 64-bit range instead of overflowing.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  if (b > 0 && a > kMax - b) return kMax;
  if (b < 0 && a < kMin - b) return kMin;
  return a + b;
}

// The power of ten of the token's first significant digit (2 for 123.4, -3
// for 0.001); only its sign and size matter, so a huge exponent saturates.
// 64 bits on every platform (long has 32 on Windows): the same line must give
// the same frame everywhere.
std::int64_t decimal_exponent(std::string_view token) {
  const std::size_t e = std::min(token.find_first_of("eE"), token.size());
  const std::string_view mantissa = token.substr(0, e);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return 0;
  std::int64_t exponent = 0;
  if (e < token.size()) {
    std::size_t from = e + 1 + (e + 1 < token.size() && token[e + 1] == '+' ? 1 : 0);
    const bool negative = from < token.size() && token[from] == '-';
    auto [ptr, ec] = std::from_chars(token.data() + from, token.data() + token.size(), exponent);
    if (ec == std::errc::result_out_of_range)
      exponent = negative ? std::numeric_limits<std::int64_t>::min()
                          : std::numeric_limits<std::int64_t>::max();
  }
  const auto position = first < point ? static_cast<std::int64_t>(point - first - 1)
                                      : -static_cast<std::int64_t>(first - point);
  return saturating_add(exponent, position);
}

// Whether simdjson reads the integer token as one: down to -2^63, up to 2^64 - 1.
bool fits_64_bits(std::string_view token) {
  const char* const end = token.data() + token.size();
  if (token[0] == '-') {
    std::int64_t value = 0;
    return std::from_chars(token.data(), end, value).ec == std::errc{};
  }
  std::uint64_t value = 0;
  return std::from_chars(token.data(), end, value).ec == std::errc{};
}

// A JSON number as a double by simdjson's own reading: the full parse's bits,
// whatever locale the host set, and with any standard library (libc++ has no
// from_chars for doubles). simdjson keeps an integer as one, refusing it
// beyond 64 bits, so an integer is read with an exponent. It refuses an
// overflow, which becomes infinity; an underflow it reads as zero.
double parse_json_double(std::string_view token) {
  std::string text(token);
  if (token.find_first_of(".eE") == std::string_view::npos) text += "e0";
  simdjson::dom::parser parser;
  double value = 0;
  if (!parser.parse(text).get_double().get(value)) return value;
  const bool negative = !token.empty() && token[0] == '-';
  const double magnitude =
      decimal_exponent(token) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -magnitude : magnitude;
}

void fill(std::span<char> text, std::size_t at, std::size_t len, std::string_view with) {
  std::memcpy(text.data() + at, with.data(), with.size());
  std::memset(text.data() + at + with.size(), ' ', len - with.size());
}

// An integer beyond 64 bits (19 digits or more): written as 17 significant
// digits and an exponent, which parses back to the same double, the one
// Python's float() makes of it, and is never longer.
bool rewrite_long_integer(std::span<char> text, std::size_t at, std::string_view token) {
  double value = parse_json_double(token);
  char sci[40];
  auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 16);
  std::string_view s(sci, static_cast<std::size_t>(res.ptr - sci));  // [-]d.ddde+XX
  auto e = s.find('e');
  if (res.ec != std::errc{} || e == std::string_view::npos) return false;
  std::string digits;
  for (char c : s.substr(0, e))
    if (c != '.') digits += c;
  int exponent = std::atoi(std::string(s.substr(e + 1)).c_str()) - 16;
  std::string out = digits + "e" + std::to_string(exponent);
  if (out.size() > token.size()) return false;
  fill(text, at, token.size(), out);
  return true;
}

bool rewrite_number(std::span<char> text, std::size_t at, std::string_view token) {
  // Only a number of 10^308 or more can overflow; the others need no reading.
  const bool may_overflow = decimal_exponent(token) >= std::numeric_limits<double>::max_exponent10;
  if (may_overflow && std::isinf(parse_json_double(token))) {
    fill(text, at, token.size(), "null");  // every overflowing token is longer than 4
    return true;
  }
  const bool integer = token.find_first_of(".eE") == std::string_view::npos;
  return integer && !fits_64_bits(token) && rewrite_long_integer(text, at, token);
}

// Value of a \uXXXX escape at `p` (p points at the backslash), or -1.
long escape_unit(std::string_view s, std::size_t p) {
  if (p + 6 > s.size() || s[p] != '\\' || s[p + 1] != 'u') return -1;
  long v = 0;
  auto res = std::from_chars(s.data() + p + 2, s.data() + p + 6, v, 16);
  return (res.ec == std::errc{} && res.ptr == s.data() + p + 6) ? v : -1;
}

bool is_high(long u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool is_low(long u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// Walks one string from its opening quote; returns the index after its end.
std::size_t rewrite_string(std::span<char> text, std::size_t p, bool& changed) {
  std::string_view s(text.data(), text.size());
  ++p;
  while (p < s.size() && s[p] != '"') {
    if (s[p] != '\\') {
      ++p;
      continue;
    }
    long unit = escape_unit(s, p);
    if (unit < 0) {
      p += 2;
      continue;
    }
    if (is_high(unit) && is_low(escape_unit(s, p + 6))) {
      p += 12;
      continue;
    }
    if (is_high(unit) || is_low(unit)) {
      std::memcpy(text.data() + p, "\\ufffd", 6);
      changed = true;
    }
    p += 6;
  }
  return p + 1;
}

// Python's json reads these as floats that are not finite; in their place
// goes a value of the same length or shorter that is not a number either.
// NaN is too short for null; an empty array is no key, as NaN is none.
struct NonFiniteToken {
  std::string_view token;
  std::string_view replacement;
};
constexpr NonFiniteToken kNonFiniteTokens[] = {
    {"NaN", "[]"},
    {"Infinity", "null"},
    {"-Infinity", "null"},
};

// Length of the non-finite token that starts `s`, written over, or 0.
std::size_t rewrite_non_finite(std::span<char> text, std::size_t at) {
  const std::string_view s(text.data() + at, text.size() - at);
  if (s[0] != 'N' && s[0] != 'I' && s[0] != '-') return 0;
  for (const auto& [token, replacement] : kNonFiniteTokens) {
    if (!s.starts_with(token)) continue;
    fill(text, at, token.size(), replacement);
    return token.size();
  }
  return 0;
}

}  // namespace

bool rewrite_refused_tokens(std::span<char> text) {
  bool changed = false;
  std::string_view s(text.data(), text.size());
  std::size_t p = 0;
  while (p < s.size()) {
    char c = s[p];
    if (c == '"') {
      p = rewrite_string(text, p, changed);
    } else if (std::size_t len = rewrite_non_finite(text, p)) {
      changed = true;
      p += len;
    } else if (c == '-' || is_decimal_digit(c)) {
      std::size_t len = number_length(s.substr(p));
      if (len == 0) return changed;  // not JSON: the parse fails anyway
      if (rewrite_number(text, p, s.substr(p, len))) changed = true;
      p += len;
    } else {
      ++p;
    }
  }
  return changed;
}

}  // namespace orvinta::core
