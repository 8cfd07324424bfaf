/*
 * Rewrites world-space bone blocks as parent-relative ones by posing the skeleton, then undoing
 * each parent's pose. One world flag is enough to convert both positions and rotations.
 */
#include "local_blocks.h"

namespace orvinta::standin::logic {

std::vector<double> local_blocks(const Skeleton& skeleton, const std::vector<double>& blocks,
                                 FrameConvention& convention) {
  if (!convention.world_positions && !convention.world_rotations) return blocks;
  const std::vector<JointPose> pose = pose_skeleton(skeleton, blocks, convention);
  std::vector<double> out(blocks.begin(), blocks.end());
  for (std::size_t b = 0; b < skeleton.size(); ++b) {
    const int parent = skeleton.parents[b];
    QVector3D offset = pose[b].position;
    QQuaternion local = pose[b].rotation;
    if (parent >= 0) {
      const QQuaternion inverse = pose[parent].rotation.inverted();
      // With the parent turned 90 degrees about y, a child 10 cm along world x gets the offset (0,
      // 0, 10).
      offset = inverse.rotatedVector(pose[b].position - pose[parent].position);
      local = inverse * pose[b].rotation;
    }
    const QVector3D angles = local.toEulerAngles();  // pitch (x), yaw (y), roll (z)
    const double values[6] = {offset.x(), offset.y(), offset.z(),
                              angles.x(), angles.y(), angles.z()};
    std::copy(values, values + 6, out.begin() + 6 * b);
  }
  // Reset only after pose_skeleton has read the old convention; the defaults (ZXY, degrees, cm,
  // local) describe the new values.
  convention = FrameConvention{};
  return out;
}

}  // namespace orvinta::standin::logic
