// A user's bone map: which joint of a BVH file drives which of the stream's
// bones, for a capture whose names no alias knows. One "joint = bone" a line:
//
//   # my rig
//   Bip01 Pelvis = hips
//   Bip01 L Thigh = leftupleg
//
// Joint names as the file writes them (case and separators ignored), bone
// names as the stream's bone list has them; '#' starts a comment.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "simulator/bvh_clip.h"

namespace orvinta::sim {

struct BoneMapEntry {
  std::string joint;
  std::size_t bone = 0;
  std::size_t line = 0;  // in the map file, for messages
};
using BoneMap = std::vector<BoneMapEntry>;

// The map, or "line 3: ..." saying what is wrong.
std::variant<BoneMap, std::string> read_bone_map(std::string_view text);

// The file joint of each entry (its index in clip.joints), or a message
// naming the first entry whose joint the file lacks.
std::variant<std::vector<int>, std::string> joints_of(const BoneMap& map, const BvhClip& clip);

// The format and the stream's bone names, for --help.
std::string bone_map_help();

}  // namespace orvinta::sim
