// Turns a BVH clip into body frames of the stream's skeleton.
//
// Each matched joint's rotation away from the file's rest pose, taken in world
// space, is applied to the bone's T-pose orientation; the bone's local angles
// follow from its parent. Joints between matched ones (CMU's LowerBack or
// LHipJoint) are thereby folded into the next matched bone, and unmatched bones
// keep their T-pose angles. A file whose left side lies on +x faces the other
// way than the stream's skeleton and is turned half round about y.
#pragma once

#include <vector>

#include "simulator/bvh_clip.h"
#include "simulator/line_format.h"

namespace orvinta::sim {

struct RetargetedClip {
  std::vector<BodyValues> frames;
  double frame_time = 0.0;
  int matched_bones = 0;
  double scale = 1.0;  // file units to centimetres for the hip position
  bool turned = false;
};

RetargetedClip retarget(const BvhClip& clip);

}  // namespace orvinta::sim
