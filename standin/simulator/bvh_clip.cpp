/*
 * Turns a joint's slice of a motion row, which starts at first_channel and follows the order of
 * its channel list, into a local rotation or translation, and tests ancestry by climbing parent
 * links.
 */
#include "simulator/bvh_clip.h"

namespace orvinta::sim {

namespace {

QVector3D axis_of(BvhChannel channel) {
  switch (channel) {
    case BvhChannel::XRotation:
      return {1, 0, 0};
    case BvhChannel::YRotation:
      return {0, 1, 0};
    default:
      return {0, 0, 1};
  }
}

bool is_rotation(BvhChannel c) {
  return c == BvhChannel::XRotation || c == BvhChannel::YRotation || c == BvhChannel::ZRotation;
}

}  // namespace

QQuaternion joint_rotation(const BvhJoint& joint, std::span<const double> row) {
  QQuaternion q;
  for (std::size_t i = 0; i < joint.channels.size(); ++i) {
    if (!is_rotation(joint.channels[i])) continue;
    const auto angle = static_cast<float>(row[joint.first_channel + i]);
    // Qt takes the angle in degrees. Multiplying on the right keeps the first channel outermost:
    // Z, X, Y gives Z * X * Y.
    q = q * QQuaternion::fromAxisAndAngle(axis_of(joint.channels[i]), angle);
  }
  return q;
}

bool is_below(const BvhClip& clip, std::size_t joint, int ancestor) {
  for (int j = clip.joints[joint].parent; j >= 0;
       j = clip.joints[static_cast<std::size_t>(j)].parent)
    if (j == ancestor) return true;
  return false;
}

QVector3D joint_translation(const BvhJoint& joint, std::span<const double> row) {
  // Position channels replace the offset axis by axis: offset (1, 2, 3) with only Yposition 90
  // gives (1, 90, 3).
  QVector3D t(joint.offset[0], joint.offset[1], joint.offset[2]);
  for (std::size_t i = 0; i < joint.channels.size(); ++i) {
    const auto v = static_cast<float>(row[joint.first_channel + i]);
    switch (joint.channels[i]) {
      case BvhChannel::XPosition:
        t.setX(v);
        break;
      case BvhChannel::YPosition:
        t.setY(v);
        break;
      case BvhChannel::ZPosition:
        t.setZ(v);
        break;
      default:
        break;
    }
  }
  return t;
}

}  // namespace orvinta::sim
