// Where a skeleton's branches end: a foot runs forward to the toes at floor
// level, the head ends upward, every other leaf (a finger's last bone) goes on
// along its own bone. Takes write these as End Sites, the viewport draws them,
// and the simulator aims a source's toes and head tips at them.
#pragma once

#include <QQuaternion>
#include <QVector3D>
#include <string>
#include <vector>

namespace orvinta::standin {

struct RestPose {
  std::vector<std::string> names;
  std::vector<int> parents;            // -1 for the root; always before the child
  std::vector<QVector3D> positions;    // world, cm, the floor through the origin
  std::vector<QQuaternion> rotations;  // world
};

// Per bone, the end site's offset in the bone's own frame; zero for a bone
// with children. `up` and `front` are unit vectors of the pose's frame.
std::vector<QVector3D> end_site_offsets(const RestPose& pose, const QVector3D& up,
                                        const QVector3D& front);

}  // namespace orvinta::standin
