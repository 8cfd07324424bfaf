// The stream's skeleton posed by one body frame: each bone's world rotation
// and place (the hips where the frame puts them), by forward kinematics.
#pragma once

#include <QQuaternion>
#include <QVector3D>
#include <array>
#include <vector>

#include "core/skeleton_tables.h"
#include "simulator/line_format.h"

namespace orvinta::sim {

struct StreamPose {
  std::vector<QQuaternion> world;
  std::vector<QVector3D> at;
};

// `offsets`: each bone's T-pose offset in its parent.
StreamPose stream_pose(const BodyValues& body,
                       const std::array<QVector3D, core::kBoneCount>& offsets);

// The parent of a stream bone, or -1 for the hips.
int stream_parent(std::size_t bone);

}  // namespace orvinta::sim
