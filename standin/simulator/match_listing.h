// The match of a BVH file's joints to the stream's bones, written out for the
// user who asks (--list-matches): which joint drives which bone, which bones
// stay at rest, and the matched bones that have zero length in the file (a
// joint that sits on the joint of the bone above it, such as a finger base
// on the wrist taken as the middle finger), so that a surprising match shows.
#pragma once

#include <array>
#include <string>

#include "core/skeleton_tables.h"
#include "simulator/bvh_clip.h"

namespace orvinta::sim {

// Lines without a final line end:
//   joints and the bones they drive:
//     Hips -> hips
//       LHipJoint -> no bone
//   bones left at rest: spine2 spine3 ...
//   warning: righthandmiddle1 (RightFingerBase) has zero length in the file: it sits on ...
std::string match_listing(const BvhClip& clip, const std::array<int, core::kBoneCount>& match);

}  // namespace orvinta::sim
