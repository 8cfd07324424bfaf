// The face side of the stream: the names of its 52 face weights, and the four
// supported face profiles with the mapping from each avatar expression to the
// face weight that drives it. The face parts, groups of the face weights, are
// in face_parts.h. "Expression" is always the avatar's own.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace orvinta::core {

inline constexpr std::size_t kFaceWeightCount = 52;
inline constexpr std::size_t kProfileCount = 4;

// The names of the stream's 52 face weights, by index: the
// common face-tracking (ARKit blendshape) order that capture servers send.
inline constexpr std::array<std::string_view, kFaceWeightCount> face_weight_names = {
    "eyeBlinkLeft",      "eyeLookDownLeft",    "eyeLookInLeft",
    "eyeLookOutLeft",    "eyeLookUpLeft",      "eyeSquintLeft",
    "eyeWideLeft",       "eyeBlinkRight",      "eyeLookDownRight",
    "eyeLookInRight",    "eyeLookOutRight",    "eyeLookUpRight",
    "eyeSquintRight",    "eyeWideRight",       "jawForward",
    "jawLeft",           "jawRight",           "jawOpen",
    "mouthClose",        "mouthFunnel",        "mouthPucker",
    "mouthLeft",         "mouthRight",         "mouthSmileLeft",
    "mouthSmileRight",   "mouthFrownLeft",     "mouthFrownRight",
    "mouthDimpleLeft",   "mouthDimpleRight",   "mouthStretchLeft",
    "mouthStretchRight", "mouthRollLower",     "mouthRollUpper",
    "mouthShrugLower",   "mouthShrugUpper",    "mouthPressLeft",
    "mouthPressRight",   "mouthLowerDownLeft", "mouthLowerDownRight",
    "mouthUpperUpLeft",  "mouthUpperUpRight",  "browDownLeft",
    "browDownRight",     "browInnerUp",        "browOuterUpLeft",
    "browOuterUpRight",  "cheekPuff",          "cheekSquintLeft",
    "cheekSquintRight",  "noseSneerLeft",      "noseSneerRight",
    "tongueOut",
};

extern const std::array<int, 132> ic7_standard_mapping;
extern const std::array<int, 65> cc4_standard_mapping;
extern const std::array<int, 144> cc4_extended_mapping;
extern const std::array<int, 227> cc5_metahuman_mapping;

struct ProfileMapping {
  std::string_view name;  // the expression-set name the host reports
  std::span<const int> mapping;
};

// supported_type, in order; the position is the profile number.
extern const std::array<ProfileMapping, kProfileCount> profiles;

// Position of `face_type` among the supported profiles, or -1. Exact text.
inline int profile_index(std::string_view face_type) {
  for (std::size_t i = 0; i < profiles.size(); ++i)
    if (profiles[i].name == face_type) return static_cast<int>(i);
  return -1;
}

// Index of the face weight `name` in face_weight_names, exact text; -1 if there is none.
inline int face_weight_index(std::string_view name) {
  for (std::size_t i = 0; i < face_weight_names.size(); ++i)
    if (face_weight_names[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace orvinta::core
