// JSON that simdjson refuses although the JSON grammar allows it: numbers
// beyond the range of a double or of 64-bit integers, and lone UTF-16
// surrogate escapes in strings; and the tokens NaN, Infinity and -Infinity,
// which Python's json reads. A line holding them is still one value to the
// host's runtime, so it must not be dropped for them.
#pragma once

#include <span>

namespace orvinta::core {

// Rewrites such tokens in place, keeping the length: a number that overflows a
// double becomes null (not a number for the frame steps), an integer beyond
// 64 bits becomes a literal of the same double, no longer, a lone surrogate
// escape becomes \ufffd, NaN and the infinities become values that are not
// numbers. Returns true when anything changed.
bool rewrite_refused_tokens(std::span<char> text);

}  // namespace orvinta::core
