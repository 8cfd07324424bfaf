// A BVH file's joints posed by forward kinematics, in the file's own axes.
#pragma once

#include <QQuaternion>
#include <QVector3D>
#include <span>
#include <vector>

#include "simulator/bvh_clip.h"

namespace orvinta::sim {

struct FilePose {
  std::vector<QQuaternion> rotations;  // world rotations
  std::vector<QVector3D> positions;
};

// One motion row posed, or the rest pose for an empty row (every angle zero,
// the root at the origin). A joint's position channels give its place in its
// parent, as the root's do. `turns`, when given, turns each joint's frame
// after its own rotation (the frames of a rest pose read from the motion).
FilePose file_pose(const BvhClip& clip, std::span<const double> row,
                   const std::vector<QQuaternion>& turns = {});

}  // namespace orvinta::sim
