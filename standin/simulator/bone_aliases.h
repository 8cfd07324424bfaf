// Which joint of a BVH skeleton drives which of the stream's 59 bones, by
// name: the bone's own name or a common alias (CMU, Motion Builder, Unreal,
// Mixamo style), compared without case, separators or a "prefix:".
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/skeleton_tables.h"
#include "simulator/bvh_clip.h"

namespace orvinta::sim {

// "mixamorig:Left_Arm" -> "leftarm"
std::string normalised_joint_name(std::string_view name);

// Per bone, the index of the joint in clip.joints, or -1 when no joint matches
// (the bone is then held at rest). A joint drives at most one bone.
std::array<int, tables::kBoneCount> match_bones(const BvhClip& clip);

// For each matched foot, the file's toe joint below it ("LeftToeBase",
// "RightToes", "l_toe"); -1 elsewhere. The stream has no toe bones: the toes
// only give the foot its direction.
std::array<int, tables::kBoneCount> match_toes(const BvhClip& clip,
                                               const std::array<int, tables::kBoneCount>& match);

}  // namespace orvinta::sim
