#include "simulator/stream_pose.h"

#include "simulator/rotation.h"

namespace orvinta::sim {

int stream_parent(std::size_t bone) {
  const std::size_t p = tables::bone_index(tables::bone_records[bone].parent);
  return p < tables::kBoneCount ? static_cast<int>(p) : -1;
}

StreamPose stream_pose(const BodyValues& body,
                       const std::array<QVector3D, tables::kBoneCount>& offsets) {
  StreamPose pose{std::vector<QQuaternion>(tables::kBoneCount),
                  std::vector<QVector3D>(tables::kBoneCount)};
  for (std::size_t b = 0; b < tables::kBoneCount; ++b) {
    const double* block = body.data() + b * tables::kBlockSize;
    const QQuaternion local = quaternion_of({block[3], block[4], block[5]});
    const int p = stream_parent(b);
    if (p < 0) {
      pose.world[b] = local;
      pose.at[b] = QVector3D(body[0], body[1], body[2]);
      continue;
    }
    const auto up = static_cast<std::size_t>(p);
    pose.world[b] = pose.world[up] * local;
    pose.at[b] = pose.at[up] + pose.world[up].rotatedVector(offsets[b]);
  }
  return pose;
}

}  // namespace orvinta::sim
