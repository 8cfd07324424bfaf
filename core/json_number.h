// The JSON number grammar:
//   -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
// The token rewriter finds where a number ends with it; the quick frame
// reader converts with fast_float and refuses around it what JSON forbids.
#pragma once

namespace orvinta::core {

inline bool is_decimal_digit(char c) {
  return static_cast<unsigned char>(c - '0') < 10;
}

inline const char* skip_decimal_digits(const char* p, const char* end) {
  while (p != end && is_decimal_digit(*p)) ++p;
  return p;
}

// Where the number that starts at `p` ends, or nullptr when the bytes there
// are no JSON number. A zero whole part ends after the zero: a digit that
// follows makes no number of JSON, and the caller that reads a value to its
// end refuses it.
inline const char* scan_json_number(const char* p, const char* end) {
  if (p != end && *p == '-') ++p;
  if (p == end || !is_decimal_digit(*p)) return nullptr;
  p = *p == '0' ? p + 1 : skip_decimal_digits(p, end);
  if (p != end && *p == '.') {
    const char* const fraction = ++p;
    p = skip_decimal_digits(p, end);
    if (p == fraction) return nullptr;
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    if (p != end && (*p == '-' || *p == '+')) ++p;
    if (p == end || !is_decimal_digit(*p)) return nullptr;
    p = skip_decimal_digits(p, end);
  }
  return p;
}

}  // namespace orvinta::core
