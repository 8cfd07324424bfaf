// JSON's four blanks: what may stand around a value and between its tokens.
#pragma once

namespace orvinta::stream {

inline bool is_json_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace orvinta::stream
