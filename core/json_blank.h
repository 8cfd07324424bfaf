// The blanks the plug-in skips, in one place. JSON's four may stand around a
// value and between its tokens; a line never holds its own line feed, so
// within a line they are space, tab and carriage return. Python's int(), which
// the port field is read as, also skips form feed and vertical tab.
#pragma once

#include <string_view>

namespace orvinta::core {

inline bool is_json_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the first byte of `text` that is not a JSON blank stands, or npos.
inline std::size_t first_non_json_blank(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at)
    if (!is_json_blank(text[at])) return at;
  return std::string_view::npos;
}

// The blanks Python's int() strips around a number (the ASCII ones).
inline bool is_int_literal_blank(char c) {
  return is_json_blank(c) || c == '\f' || c == '\v';
}

}  // namespace orvinta::core
