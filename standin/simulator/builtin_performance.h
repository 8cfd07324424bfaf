// The built-in performer: a person stepping in place and drifting a little
// forward and back, shifting weight, swinging the arms, waving now and then,
// curling the fingers, looking around; a face that blinks, talks, smiles and
// raises the brows. A pure function of time, so every client sees the same take.
#pragma once

#include "simulator/line_format.h"

namespace orvinta::sim {

inline constexpr double kPerformanceLoopSeconds = 12.0;

BodyValues builtin_body(double time_s);
FaceValues builtin_face(double time_s);

}  // namespace orvinta::sim
