// Writes a recorded body take as BVH: the device's skeleton with offsets from
// its T-pose, one frame per body sample.
#pragma once

#include <ostream>

#include "device_models.h"

namespace orvinta::standin::logic {

// The frames follow the take's clock (take_timeline.h): a gap holds the pose,
// a burst keeps the newest poses. The file is Y up, Z front and right-handed: the device's frame is
// mapped so the character keeps its pose and faces +Z. The root carries the hip position as
// absolute Xposition Yposition Zposition (its OFFSET is zero), every joint carries its rotation in
// the channel order of the device's Euler order. End sites follow the body: the feet end at the
// toes on the floor, the head upward, the fingers along their last bone. Throws
// std::invalid_argument when the skeleton or a block list is malformed.
void write_bvh(std::ostream& out, const Take& take);

}  // namespace orvinta::standin::logic
