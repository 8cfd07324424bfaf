// How the body device reads a bone block, taken from the settings the
// plug-in gave it: Euler order, angle unit and position unit.
#pragma once

#include <QQuaternion>
#include <array>

#include "device_models.h"

namespace orvinta::standin::logic {

struct FrameConvention {
  std::array<int, 3> euler_order{2, 0, 1};  // axes in the order they are applied (ZXY)
  double degrees_per_unit = 1.0;
  double cm_per_unit = 1.0;
  // World space: the block holds the bone's world value instead of one relative to its parent.
  bool world_positions = false;
  bool world_rotations = false;
};

// Unknown enumerator names keep the plug-in's convention (ZXY, degrees, cm).
FrameConvention frame_convention(const BodyDeviceSettings& settings);

// Local rotation of a block's three angles (about x, y, z, in the device's unit):
// for ZXY, roll about z first, then pitch about x, then yaw about y.
QQuaternion local_rotation(const FrameConvention& convention, const std::array<double, 3>& angles);

}  // namespace orvinta::standin::logic
