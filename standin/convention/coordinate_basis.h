// Signed axis permutations between the coordinate frames of the stand-in: the
// body device's (as its settings describe it), the stream's, which the viewport
// draws in, and the BVH files' (sources and takes).
//
// The stream: left-handed, y up, the performer's right side on +x, facing +z,
// centimetres, Euler angles applied z, then x, then y. Files: right-handed,
// y up, facing +z, so the performer's left side lies on +x. No rotation can
// change handedness, so the way between the two is a mirror: x -> -x.
// Example: a left knee bent forward at (10, 50, 5) in a file lies at
// (-10, 50, 5) in the stream, still on the left (-x) and still ahead (+z).
// A rotation crosses as M R M: 30 degrees about y becomes -30 about y, 30 about
// x stays 30 about x; ZXY angles (ax, ay, az) become (ax, -ay, -az).
#pragma once

#include <QQuaternion>
#include <QVector3D>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace orvinta::standin {

// Row i of the map: output axis i = sign[i] * input[axis[i]].
struct AxisMap {
  std::array<int, 3> axis{0, 1, 2};
  std::array<int, 3> sign{1, 1, 1};

  std::array<double, 3> apply(const std::array<double, 3>& v) const;
  QVector3D map(const QVector3D& v) const;
  // The same rotation seen in the output frame: M R M^-1.
  QQuaternion map(const QQuaternion& r) const;
  // The input vector that map() takes onto `v`.
  QVector3D unmap(const QVector3D& v) const;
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

// The stream (and view) frame into a file's, and back: the mirror of x, its own inverse.
AxisMap stream_file_mirror();

// One of the six directions along the axes: axis 0, 1, 2 for x, y, z.
struct SignedAxis {
  int axis = 1;
  int sign = 1;
  bool operator==(const SignedAxis&) const = default;
};
// "x", "+y", "-z" (case ignored); nullopt for anything else.
std::optional<SignedAxis> signed_axis_named(std::string_view name);
std::string name_of(SignedAxis a);  // "+z"
// The axis direction nearest to `v`, leaving out axis `except`.
SignedAxis nearest_axis(const QVector3D& v, int except = -1);

// A right-handed file whose performer stands along `up` with the left side
// toward `left` (another axis) turned into the files' own convention (y up,
// left side +x, facing +z): a rotation, then stream_file_mirror() carries it on.
// A Z-up file facing -y (y up turned +90 degrees about x) is up +z, left +x.
AxisMap upright_file_axes(SignedAxis up, SignedAxis left);

}  // namespace orvinta::standin
