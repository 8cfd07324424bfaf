// The JSON number grammar, written once:
//   -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
// The quick frame reader checks a number with it before converting it; the
// token rewriter needs only where a number ends.
#pragma once

namespace orvinta::stream {

inline bool is_decimal_digit(char c) {
  return static_cast<unsigned char>(c - '0') < 10;
}

inline const char* skip_decimal_digits(const char* p, const char* end) {
  while (p != end && is_decimal_digit(*p)) ++p;
  return p;
}

// What the scan found of a number; set by scan_json_number.
struct JsonNumberShape {
  const char* whole;  // the whole part, after any minus: one zero, or digits without a leading zero
  const char* whole_end;
  bool integer;  // neither a fraction nor an exponent
};

// Scans the number that starts at `p`; returns where it ends, or nullptr when
// the bytes there are no JSON number. A zero whole part ends after the zero:
// a digit that follows makes no number of JSON, and the caller that reads a
// value to its end refuses it.
inline const char* scan_json_number(const char* p, const char* end, JsonNumberShape& shape) {
  if (p != end && *p == '-') ++p;
  if (p == end || !is_decimal_digit(*p)) return nullptr;
  shape.whole = p;
  p = *p == '0' ? p + 1 : skip_decimal_digits(p, end);
  shape.whole_end = p;
  shape.integer = true;
  if (p != end && *p == '.') {
    const char* const fraction = ++p;
    p = skip_decimal_digits(p, end);
    if (p == fraction) return nullptr;
    shape.integer = false;
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != end && (*p == '-' || *p == '+')) ++p;
    if (p == end || !is_decimal_digit(*p)) return nullptr;
    p = skip_decimal_digits(p, end);
    shape.integer = false;
  }
  return p;
}

}  // namespace orvinta::stream
