// Turns a BVH clip into body frames of the stream's skeleton.
//
// The file's joints are posed by forward kinematics and carried into the
// stream's frame by the one conversion the stand-in has (a mirror, the file
// being right-handed), after a turn that stands a file with another up axis
// or facing (read from its rest pose: hips to head, right to left) upright.
// Each matched joint's world rotation is applied to its bone's T-pose
// orientation, then swung so the bone points where the file's segment points:
// a joint without a counterpart (CMU's Neck1, LowerBack, a finger base) thus
// passes its rotation on. A hand is aimed where its joints lie, never at one
// on the wrist; a foot turns from its rest as the file's does (a flat sole
// stays flat). Unmatched bones keep their T-pose angles. The hips travel
// scaled by leg length against leg length, at the height in each frame that
// puts what carries the body (the feet, a hand, a knee...) as far above the
// floor as the file's, and nothing of it under the floor.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "coordinate_basis.h"
#include "core/skeleton_tables.h"
#include "simulator/bone_aliases.h"
#include "simulator/bvh_clip.h"
#include "simulator/line_format.h"

namespace orvinta::sim {

struct RetargetedClip {
  std::vector<BodyValues> frames;
  double frame_time = 0.0;
  int matched_bones = 0;
  std::array<int, core::kBoneCount> match{};  // the file joint of each bone, -1 for none
  std::vector<std::string> unmatched_main;    // of hips, spine, neck, head and the limbs
  bool playable = false;                      // hips and both arm and leg chains found
  double scale = 1.0;                         // file units to centimetres for the hip position
  standin::AxisMap to_stream;                 // the file's axes into the stream's
  standin::SignedAxis file_up;                // the file's up and front directions
  standin::SignedAxis file_front{2, 1};
  std::string up_found;  // how: "read from the rest pose", "up as --up-axis says", ...
};

struct RetargetOptions {
  std::optional<standin::SignedAxis> up;  // the file's up axis, instead of the guess
  std::vector<FixedMatch> fixed;          // bones tied to joints by the user's bone map
};

RetargetedClip retarget(const BvhClip& clip, const RetargetOptions& options = {});

// "matched 23 of 59 bones; not found: spine3" and the like.
std::string match_report(const RetargetedClip& clip);
// "up +z, facing -y (read from the rest pose): turned to y up, facing +z".
std::string axes_report(const RetargetedClip& clip);

}  // namespace orvinta::sim
