// The UTF-8 byte-order mark: the decoder refuses a line that begins with it,
// the probe names it, the simulator sends it as a fault and a BVH file may
// begin with it.
#pragma once

#include <string_view>

namespace orvinta::core {

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The same mark decoded: the code point U+FEFF.
inline constexpr char16_t kByteOrderMarkCodePoint = 0xFEFF;

inline bool starts_with_byte_order_mark(std::string_view text) {
  return text.starts_with(kByteOrderMark);
}

}  // namespace orvinta::core
