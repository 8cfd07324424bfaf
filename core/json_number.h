// The JSON number grammar, written once:
//   -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
// The quick frame reader converts the digits while it scans them; the token
// rewriter needs only where a number ends. Both scan with this.
#pragma once

namespace orvinta::stream {

inline bool is_decimal_digit(char c) {
  return static_cast<unsigned char>(c - '0') < 10;
}

inline const char* skip_decimal_digits(const char* p, const char* end) {
  while (p != end && is_decimal_digit(*p)) ++p;
  return p;
}

// Where the parts of a scanned number stand; set by scan_json_number.
struct JsonNumberShape {
  bool negative;
  const char* whole;  // the whole part: one zero, or digits without a leading zero
  const char* whole_end;
  const char* fraction;  // the fraction's digits; null without a point
  const char* fraction_end;
  bool exponent_given;
  int exponent;  // 0 without one; held at a bound well past any double's range
};

// Scans the number that starts at `p`; returns where it ends, or nullptr when
// the bytes there are no JSON number. The whole part's digits (after a first
// digit that is not zero) and the fraction's are read by `read_whole(p, end)`
// and `read_fraction(p, end)`, which return where the digits end. A zero whole
// part ends after the zero: a digit that follows makes no number of JSON, and
// the caller that reads a value to its end refuses it.
template <class ReadWhole, class ReadFraction>
const char* scan_json_number(const char* p, const char* end, JsonNumberShape& shape,
                             ReadWhole&& read_whole, ReadFraction&& read_fraction) {
  shape.negative = p != end && *p == '-';
  if (shape.negative) ++p;
  if (p == end || !is_decimal_digit(*p)) return nullptr;
  shape.whole = p;
  p = *p == '0' ? p + 1 : read_whole(p, end);
  shape.whole_end = p;
  shape.fraction = shape.fraction_end = nullptr;
  shape.exponent_given = false;
  shape.exponent = 0;
  if (p != end && *p == '.') {
    shape.fraction = ++p;
    p = read_fraction(p, end);
    if (p == shape.fraction) return nullptr;
    shape.fraction_end = p;
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    if (p == end || !is_decimal_digit(*p)) return nullptr;
    int value = 0;
    for (; p != end && is_decimal_digit(*p); ++p)
      if (value < 1000) value = value * 10 + (*p - '0');
    shape.exponent_given = true;
    shape.exponent = negative ? -value : value;
  }
  return p;
}

}  // namespace orvinta::stream
