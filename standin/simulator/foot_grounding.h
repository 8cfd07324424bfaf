// Stands the stream's feet on the floor as the file's feet stand on theirs, in
// every frame: the two skeletons' feet differ (the stream's sole lies 10.5 cm
// under its ankle, a capture's often less), so one shift for the whole take
// sinks the frames where the ankles are low.
#pragma once

#include <QQuaternion>
#include <QVector3D>
#include <vector>

#include "coordinate_basis.h"
#include "simulator/bvh_clip.h"

namespace orvinta::sim {

// The file's feet: each foot's joints and end sites below it, and the point of
// its sole under the ankle, in the foot joint's own frame.
struct SourceFeet {
  struct Foot {
    int ankle = -1;
    std::vector<int> below;
    QVector3D heel;
  };
  std::vector<Foot> feet;
};

// `ankles`: the file joints matched to the stream's feet (-1 for none);
// `rest`: the file's rest positions in the stream's axes; `to_stream` maps
// the file's axes into the stream's.
SourceFeet source_feet(const BvhClip& clip, const std::vector<int>& ankles,
                       const std::vector<QVector3D>& rest, const standin::AxisMap& to_stream);

// The lowest point of the file's soles in one pose, in the stream's axes (file units).
QVector3D lowest_source_point(const SourceFeet& feet, const std::vector<QVector3D>& positions,
                              const std::vector<QQuaternion>& rotations,
                              const standin::AxisMap& to_stream);

// The floor under a capture: where the feet rest when they stand still, from
// each frame's lowest sole point. A performer may also jump or climb, so only
// the lowest of those rests count.
double floor_height(const std::vector<QVector3D>& lowest, double frame_time);

// How far to raise the hips in each frame so that the stream's lowest sole
// point lies as high above the floor as the file's: `stream_lowest` with the
// hips as posed, `source_lowest` already in centimetres. A frame whose file
// sole dips under the floor (the capture's own noise) stands on it.
std::vector<double> hip_lifts(const std::vector<QVector3D>& stream_lowest,
                              const std::vector<QVector3D>& source_lowest, double frame_time);

}  // namespace orvinta::sim
