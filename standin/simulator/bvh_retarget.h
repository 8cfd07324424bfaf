// Turns a BVH clip into body frames of the stream's skeleton.
//
// The file's joints are posed by forward kinematics and carried into the
// stream's frame by the one conversion the stand-in has (a mirror, the file
// being right-handed), plus half a turn about y for a file that faces -z.
// Each matched joint's world rotation is applied to its bone's T-pose
// orientation, then swung so the bone points where the file's segment points:
// a joint without a counterpart (CMU's Neck1, LowerBack, a finger base) thus
// passes its rotation on. Unmatched bones keep their T-pose angles. The hips
// travel scaled by leg length against leg length and are set so that the
// lowest foot rests on the floor.
#pragma once

#include <string>
#include <vector>

#include "simulator/bvh_clip.h"
#include "simulator/line_format.h"

namespace orvinta::sim {

struct RetargetedClip {
  std::vector<BodyValues> frames;
  double frame_time = 0.0;
  int matched_bones = 0;
  std::vector<std::string> unmatched_main;  // of hips, spine, neck, head and the limbs
  bool playable = false;                    // hips and both arm and leg chains found
  double scale = 1.0;                       // file units to centimetres for the hip position
  double floor_shift = 0.0;                 // cm added to the hips' height to ground the feet
  bool turned = false;
};

RetargetedClip retarget(const BvhClip& clip);

// "matched 23 of 59 bones; not found: spine3" and the like.
std::string match_report(const RetargetedClip& clip);

}  // namespace orvinta::sim
