// Reads BVH text (HIERARCHY and MOTION sections).
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "simulator/bvh_clip.h"

namespace orvinta::sim {

// The clip, or a message saying what is wrong and on which line.
std::variant<BvhClip, std::string> parse_bvh(std::string_view text);

}  // namespace orvinta::sim
