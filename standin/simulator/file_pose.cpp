/*
 * Poses a BVH skeleton in one pass over its joints, composing each local rotation and offset onto
 * the parent's. Parents must come before their children in clip.joints, because a child reads its
 * parent's finished result.
 */
#include "simulator/file_pose.h"

namespace orvinta::sim {

FilePose file_pose(const BvhClip& clip, std::span<const double> row,
                   const std::vector<QQuaternion>& turns) {
  FilePose pose;
  pose.rotations.resize(clip.joints.size());
  pose.positions.resize(clip.joints.size());
  std::vector<QQuaternion> own(clip.joints.size());
  for (std::size_t j = 0; j < clip.joints.size(); ++j) {
    const BvhJoint& joint = clip.joints[j];
    const QQuaternion local = row.empty() ? QQuaternion() : joint_rotation(joint, row);
    if (joint.parent < 0) {
      own[j] = local;
      pose.positions[j] = row.empty() ? QVector3D() : joint_translation(joint, row);
    } else {
      const auto p = static_cast<std::size_t>(joint.parent);
      const QVector3D offset = row.empty()
                                   ? QVector3D(joint.offset[0], joint.offset[1], joint.offset[2])
                                   : joint_translation(joint, row);
      own[j] = own[p] * local;
      pose.positions[j] = pose.positions[p] + own[p].rotatedVector(offset);
    }
    // The turn goes into the reported rotation only; children build on own[], so positions stay
    // the same with or without turns.
    pose.rotations[j] = turns.empty() ? own[j] : own[j] * turns[j];
  }
  return pose;
}

}  // namespace orvinta::sim
