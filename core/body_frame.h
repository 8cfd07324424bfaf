// One body frame: the hip position and the 59 bone rotations smoothed towards
// the frame, written back into the frame's own values. Pure.
#pragma once

#include <QQuaternion>
#include <cstddef>
#include <vector>

#include "core/frame_decoder.h"

namespace orvinta::core {

// One more than the 59 bones: scripts that read `quaternions` find 60 entries,
// the last never touched by a frame and left at the identity.
inline constexpr std::size_t kStoredRotations = 60;

struct BodyState {
  double hip_x = 0, hip_y = 0, hip_z = 0;
  std::vector<QQuaternion> quaternions;  // element b for bone block b
};

enum class BodyResult {
  Ignored,  // not an array of exactly 354 elements: nothing changed
  Failed,   // stopped at a value that is not a number: changes so far stay
  Send,     // `numbers` now holds the smoothed frame for the device
};

BodyResult apply_body_values(std::vector<double>& numbers, bool is_array, double sensitivity,
                             BodyState& state);

}  // namespace orvinta::core
