// The rest pose a BVH file's joints are matched from. Most files stand in
// theirs; some lay every bone along one axis of its joint (the legs running on
// past the hips as the spine does), and only the rotations of each frame
// stand the performer up. Such a file is given the rest pose its motion
// shows: the frame where the head stands most nearly straight above the hips,
// turned about the up axis to face along an axis, with each joint's frame
// turned to lie as the world's in that pose.
#pragma once

#include <QQuaternion>
#include <QVector3D>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "coordinate_basis.h"
#include "core/skeleton_tables.h"
#include "simulator/bvh_clip.h"

namespace orvinta::sim {

struct FileRest {
  std::vector<QVector3D> positions;       // the joints at rest, in the file's axes
  std::vector<QQuaternion> turns;         // per joint; empty where the file's own rest pose stands
  std::optional<standin::SignedAxis> up;  // the up axis the motion shows, when read from it
  std::string how;                        // how the up axis was found, for the match report
};

// Whether the rest pose stands: its feet below its hips, seen from its head.
bool rest_pose_stands(const std::array<int, core::kBoneCount>& match,
                      const std::vector<QVector3D>& rest);

// `up`, when given, is the user's: the motion then only says which pose to take.
FileRest file_rest(const BvhClip& clip, const std::array<int, core::kBoneCount>& match,
                   std::optional<standin::SignedAxis> up);

}  // namespace orvinta::sim
