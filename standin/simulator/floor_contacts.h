// Stands the stream's body on the floor as the file's body stands on its own,
// in every frame, on whatever carries it: the feet, a hand, a knee, the hips.
// The two skeletons differ (the stream's sole lies 10.5 cm under its ankle, a
// capture's often less; its torso is longer), so one shift for the whole take
// sinks the frames where the ankles are low, and grounding on the feet alone
// sinks the hands of a body that leans on them.
#pragma once

#include <QQuaternion>
#include <QVector3D>
#include <array>
#include <vector>

#include "coordinate_basis.h"
#include "core/skeleton_tables.h"
#include "end_sites.h"
#include "simulator/bvh_clip.h"

namespace orvinta::sim {

// A point fixed in a joint's (or bone's) own frame.
struct ContactPoint {
  int joint = -1;
  QVector3D local;
};

// One part of the body that can touch the floor, in both skeletons: a foot
// (toe tips and sole), a hand (wrist and fingers), or another matched joint
// (a knee, an elbow, the hips; the head with its top).
struct ContactGroup {
  std::vector<ContactPoint> file, stream;
  int bone = -1;       // the stream's bone it stands for
  bool bends = false;  // the feet and a hand: their limbs bend to keep them on the floor
  bool lowers =
      false;  // a knee or the hips: resting on the file's floor, the body comes down to it
};

// `match`: the file joint of each stream bone; `file_rest`: the file's rest
// positions in the stream's axes, which `to_stream` maps the file's into;
// `stream_tips`: the stream's end sites, in each bone's frame.
std::vector<ContactGroup> contact_groups(const BvhClip& clip,
                                         const std::array<int, core::kBoneCount>& match,
                                         const std::vector<QVector3D>& file_rest,
                                         const standin::AxisMap& to_stream,
                                         const standin::RestPose& stream_rest,
                                         const std::vector<QVector3D>& stream_tips);

// The lowest of the points in one pose, mapped by `axes` (the file's into the
// stream's, or none for the stream's own).
QVector3D lowest_point(const std::vector<ContactPoint>& points,
                       const std::vector<QVector3D>& positions,
                       const std::vector<QQuaternion>& rotations, const standin::AxisMap& axes);

// The floor under a capture: where its lowest points rest when they stand
// still, from each frame's lowest point. A performer may also jump or climb,
// so only the lowest of those rests count.
double floor_height(const std::vector<QVector3D>& lowest, double frame_time);

// Each group's lowest point in one frame: the stream's with the hips as
// posed, the file's in centimetres.
struct FrameContacts {
  std::vector<QVector3D> stream, file;
  std::vector<QVector3D> file_joint;  // each group's joint in the file, in centimetres
};

// The floor hip_lifts stands the frames on: where the group lowest in the
// file rests when it stands still.
double contact_floor(const std::vector<FrameContacts>& frames, double frame_time);

// How far to raise the hips in each frame: the group lowest in the file (the
// one that carries the body) lies as high above the floor in the stream, and
// no group of the stream lies under the floor. A frame whose file dips under
// the floor (the capture's own noise) stands on it. Groups 0.. are as
// contact_groups gives them; the feet come first. With `groups` (their roles),
// a knee or the hips resting on the file's floor but floating in the stream
// (a kneeling knee, the stream's thigh being shorter) lowers the body to it,
// as far as the groups that cannot bend stay on the floor; the feet and
// hands that then sink are for their limbs to lift.
std::vector<double> hip_lifts(const std::vector<FrameContacts>& frames, double frame_time,
                              const std::vector<ContactGroup>& groups = {});

}  // namespace orvinta::sim
