// A quick reader for the frames capture servers write: an object of just
// "type" (a plain text) and "values" (an array of decimal numbers).
// Pure: bytes in, numbers out.
#pragma once

#include <string_view>

#include "core/frame_decoder.h"

namespace orvinta::core {

// Reads `line` when it is such a frame, giving the kind and values the full
// parse would give, to the bit. Returns false, with `kind` and `values` in no
// particular state, for anything else: an escape, a byte outside printable
// ASCII in a text, another key or a key twice, a value in "values" that is
// not a number, an integer of more than 18 digits or a number beyond a
// double's range. Such a line may still be a good frame: the full parse decides.
bool read_plain_frame(std::string_view line, FrameKind& kind, FrameValues& values);

}  // namespace orvinta::core
