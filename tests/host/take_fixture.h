// A take of the capture skeleton with frames that move every bone, for the
// tests of the take files and the posing.
#pragma once

#include <cstddef>

#include "device_models.h"

namespace orvinta::test {

std::vector<standin::BoneSetup> capture_bones();
std::vector<double> capture_t_pose();

// Frame `i` of a made-up motion: the T-pose's offsets, the hips moving, and
// every bone rotating about all three axes by angles that differ per bone.
std::vector<double> moving_frame(std::size_t i);

// `frames` body samples at 60 Hz and `frames` face samples with three named
// expressions, recorded for the avatar "Kim Lee".
standin::Take capture_take(std::size_t frames);

}  // namespace orvinta::test
