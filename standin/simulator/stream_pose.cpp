/*
 * Poses the skeleton from one body frame in a single pass, joining each bone's local rotation to
 * its parent's world rotation. The bone table must list parents before children, because a child
 * reads its parent's finished entry.
 */
#include "simulator/stream_pose.h"

#include "simulator/rotation.h"

namespace orvinta::sim {

int stream_parent(std::size_t bone) {
  const std::size_t p = core::bone_index(core::bone_records[bone].parent);
  return p < core::kBoneCount ? static_cast<int>(p) : -1;
}

StreamPose stream_pose(const BodyValues& body,
                       const std::array<QVector3D, core::kBoneCount>& offsets) {
  StreamPose pose{std::vector<QQuaternion>(core::kBoneCount),
                  std::vector<QVector3D>(core::kBoneCount)};
  for (std::size_t b = 0; b < core::kBoneCount; ++b) {
    const double* block = body.data() + b * core::kBlockSize;
    const QQuaternion local = quaternion_of({block[3], block[4], block[5]});
    const int p = stream_parent(b);
    if (p < 0) {
      pose.world[b] = local;
      // Reads the first block whatever b is, so the bone without a parent has to be the first
      // record.
      pose.at[b] = QVector3D(body[0], body[1], body[2]);
      continue;
    }
    const auto up = static_cast<std::size_t>(p);
    pose.world[b] = pose.world[up] * local;
    // The offset turns with the parent, not with the bone itself: a bone's own rotation moves only
    // what hangs below it.
    pose.at[b] = pose.at[up] + pose.world[up].rotatedVector(offsets[b]);
  }
  return pose;
}

}  // namespace orvinta::sim
