// Signed axis permutations between the coordinate frames the host deals with:
// the body device's (as its settings describe it), the viewport's own frame
// (Y up, Z front, left-handed) and the BVH file's (Y up, Z front, right-handed).
#pragma once

#include <array>
#include <string>

namespace orvinta::standin::host {

// Row i of the map: output axis i = sign[i] * input[axis[i]].
struct AxisMap {
  std::array<int, 3> axis{0, 1, 2};
  std::array<int, 3> sign{1, 1, 1};

  std::array<double, 3> apply(const std::array<double, 3>& v) const;
  // +1 for a rotation, -1 for a mirror.
  int determinant() const;
  AxisMap then(const AxisMap& next) const;  // next ∘ this
  // Where input axis `in` lands: output axis index and its sign.
  std::pair<int, int> image_of(int in) const;
};

// Maps the device's coordinates into the viewport frame. Axis names are the
// host's enumerator names ("ECoordinateAxis_Y", "ECoordinateSystem_LeftHand");
// unknown names, or an up axis equal to the front axis, fall back to Y up, Z front.
AxisMap device_to_view(const std::string& up_axis, const std::string& front_axis,
                       const std::string& coordinate_system);

// The viewport frame into the BVH frame: mirrors x, so the character keeps its
// handedness and faces +Z as common BVH tools expect.
AxisMap view_to_bvh();

}  // namespace orvinta::standin::host
