/*
 * Builds and applies signed axis permutations: each output component is one input component, kept
 * or negated. device_to_view(), stream_file_mirror() and upright_file_axes() make the maps, which
 * then() can chain; apply(), map() and unmap() carry values across. The inverse and the
 * determinant rely on axis holding 0, 1 and 2 once each.
 */
#include "coordinate_basis.h"

#include <cmath>

namespace orvinta::standin {
namespace {

int axis_index(const std::string& name) {
  if (name.ends_with("_X")) return 0;
  if (name.ends_with("_Y")) return 1;
  if (name.ends_with("_Z")) return 2;
  return -1;
}

// Parity of the permutation (0, 1, 2) -> (a, b, c).
bool is_odd(int a, int b, int c) {
  // The three cyclic orders are the even ones. Whatever else comes in counts as odd, a repeated
  // index too, so callers pass a true permutation.
  return !((a == 0 && b == 1 && c == 2) || (a == 1 && b == 2 && c == 0) ||
           (a == 2 && b == 0 && c == 1));
}

}  // namespace

std::array<double, 3> AxisMap::apply(const std::array<double, 3>& v) const {
  return {sign[0] * v[axis[0]], sign[1] * v[axis[1]], sign[2] * v[axis[2]]};
}

QVector3D AxisMap::map(const QVector3D& v) const {
  const auto out = apply(std::array<double, 3>{v.x(), v.y(), v.z()});
  return QVector3D(static_cast<float>(out[0]), static_cast<float>(out[1]),
                   static_cast<float>(out[2]));
}

// A rotation's axis is a pseudovector: a mirror maps it and turns it round.
QQuaternion AxisMap::map(const QQuaternion& r) const {
  const QVector3D axis = map(r.vector()) * static_cast<float>(determinant());
  return QQuaternion(r.scalar(), axis);
}

QVector3D AxisMap::unmap(const QVector3D& v) const {
  float in[3] = {0, 0, 0};
  // A sign of 1 or -1 is its own inverse, so multiplying by it again undoes it.
  for (int i = 0; i < 3; ++i) in[axis[i]] = static_cast<float>(sign[i]) * v[i];
  return QVector3D(in[0], in[1], in[2]);
}

int AxisMap::determinant() const {
  const int s = sign[0] * sign[1] * sign[2];
  return is_odd(axis[0], axis[1], axis[2]) ? -s : s;
}

AxisMap AxisMap::then(const AxisMap& next) const {
  AxisMap out;
  for (int i = 0; i < 3; ++i) {
    // next reads component next.axis[i] of this map's output, so that component's source and sign
    // are looked up here.
    out.axis[i] = axis[next.axis[i]];
    out.sign[i] = next.sign[i] * sign[next.axis[i]];
  }
  return out;
}

std::pair<int, int> AxisMap::image_of(int in) const {
  for (int i = 0; i < 3; ++i)
    if (axis[i] == in) return {i, sign[i]};
  return {in, 1};
}

AxisMap device_to_view(const std::string& up_axis, const std::string& front_axis,
                       const std::string& coordinate_system) {
  int up = axis_index(up_axis), front = axis_index(front_axis);
  // One bad name replaces both axes, so the pair stays distinct.
  if (up < 0 || front < 0 || up == front) up = 1, front = 2;
  const int side = 3 - up - front;
  // The device's (side, up, front) triple has the device's handedness when it
  // is an even permutation of its axes; the view frame is left-handed.
  const bool right_handed = coordinate_system.ends_with("RightHand");
  // Y up, Z front, right-handed: (0, 1, 2) is even as the device is, so x is negated. Z up, Y
  // front, right-handed: (0, 2, 1) is odd, already left-handed, and nothing flips.
  const bool flip = is_odd(side, up, front) != right_handed;
  AxisMap map;
  map.axis = {side, up, front};
  map.sign = {flip ? -1 : 1, 1, 1};
  return map;
}

AxisMap stream_file_mirror() {
  AxisMap map;
  map.sign = {-1, 1, 1};
  return map;
}

std::optional<SignedAxis> signed_axis_named(std::string_view name) {
  SignedAxis out;
  if (!name.empty() && (name.front() == '+' || name.front() == '-')) {
    out.sign = name.front() == '-' ? -1 : 1;
    name.remove_prefix(1);
  }
  if (name.size() != 1) return std::nullopt;
  const char c = static_cast<char>(name.front() | 0x20);  // lower case
  if (c < 'x' || c > 'z') return std::nullopt;
  out.axis = c - 'x';
  return out;
}

std::string name_of(SignedAxis a) {
  return std::string(a.sign < 0 ? "-" : "+") + static_cast<char>('x' + a.axis);
}

SignedAxis nearest_axis(const QVector3D& v, int except) {
  SignedAxis best{except == 0 ? 1 : 0, 1};
  // Below any length, so a zero vector still yields the first allowed axis, positive. Ties keep
  // the earlier axis.
  float longest = -1;
  for (int i = 0; i < 3; ++i) {
    if (i == except || std::abs(v[i]) <= longest) continue;
    longest = std::abs(v[i]);
    best = {i, v[i] < 0 ? -1 : 1};
  }
  return best;
}

AxisMap upright_file_axes(SignedAxis up, SignedAxis left) {
  if (left.axis == up.axis) left = {up.axis == 0 ? 2 : 0, 1};
  // Front = left x up, as z = x x y in a right-handed frame.
  QVector3D l, u;
  l[left.axis] = static_cast<float>(left.sign);
  u[up.axis] = static_cast<float>(up.sign);
  // Up +z and left +x give x cross z = -y, so the map sends (x, y, z) to (x, z, -y), with
  // determinant +1.
  const SignedAxis front = nearest_axis(QVector3D::crossProduct(l, u));
  AxisMap map;
  map.axis = {left.axis, up.axis, front.axis};
  map.sign = {left.sign, up.sign, front.sign};
  return map;
}

}  // namespace orvinta::standin
