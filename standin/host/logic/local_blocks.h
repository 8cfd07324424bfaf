// Bone blocks relative to the parent, whatever space the device reads them in.
#pragma once

#include <vector>

#include "forward_kinematics.h"

namespace orvinta::standin::logic {

// Blocks read in world space become local ones (angles as ZXY Euler angles in
// degrees, positions in cm); `convention` is updated to describe the result.
// Local blocks come back unchanged.
std::vector<double> local_blocks(const Skeleton& skeleton, const std::vector<double>& blocks,
                                 FrameConvention& convention);

}  // namespace orvinta::standin::logic
