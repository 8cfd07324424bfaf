// Which joint of a BVH skeleton drives which of the stream's 59 bones, by
// name: the bone's own name or a common alias (CMU, Motion Builder, Unreal,
// Mixamo style), compared without case, separators or a "prefix:".
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/skeleton_tables.h"
#include "simulator/bvh_clip.h"

namespace orvinta::sim {

// "mixamorig:Left_Arm" -> "leftarm"
std::string normalised_joint_name(std::string_view name);

// A bone the user tied to a joint (bone index, joint index), before any alias.
using FixedMatch = std::pair<std::size_t, int>;

// Per bone, the index of the joint in clip.joints, or -1 when no joint matches
// (the bone is then held at rest). A joint drives at most one bone, except as
// `fixed` says.
std::array<int, core::kBoneCount> match_bones(const BvhClip& clip,
                                              const std::vector<FixedMatch>& fixed = {});

// The naming styles the aliases know, for a refusal: "CMU and Motion Builder
// (LeftUpLeg, LeftForeArm), ...".
std::string_view known_naming_styles();

// For each matched foot, the file's toe joint below it ("LeftToeBase",
// "RightToes", "l_toe"); -1 elsewhere. The stream has no toe bones: the toes
// only give the foot its direction.
std::array<int, core::kBoneCount> match_toes(const BvhClip& clip,
                                             const std::array<int, core::kBoneCount>& match);

}  // namespace orvinta::sim
