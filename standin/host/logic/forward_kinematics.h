// Poses the body device's skeleton: each bone's local offset and rotation from
// its bone block, composed down the hierarchy from the root.
#pragma once

#include <QQuaternion>
#include <QVector3D>
#include <string>
#include <vector>

#include "coordinate_basis.h"
#include "device_models.h"
#include "end_sites.h"
#include "frame_convention.h"

namespace orvinta::standin::logic {

struct Skeleton {
  std::vector<std::string> names;
  std::vector<int> parents;  // -1 for the root; always before the child
  std::size_t size() const { return names.size(); }
};

// Throws std::invalid_argument when a parent is unknown or comes after its child.
Skeleton skeleton_from(const std::vector<BoneSetup>& bones);

struct JointPose {
  QVector3D position;  // cm, in the device's coordinates
  QQuaternion rotation;
};

// `blocks` holds six values per bone (position x, y, z, angles about x, y, z).
// Throws std::invalid_argument when it is shorter than the skeleton needs.
std::vector<JointPose> pose_skeleton(const Skeleton& skeleton, const std::vector<double>& blocks,
                                     const FrameConvention& convention);

// The world positions the viewport draws: posed, then mapped into the view frame.
std::vector<QVector3D> view_positions(const Skeleton& skeleton, const std::vector<double>& blocks,
                                      const BodyDeviceSettings& settings);

// End-site offsets of the device's skeleton, each in its bone's own frame, from
// the T-pose: toes on the floor ahead of the feet, the head's top above it.
std::vector<QVector3D> device_end_sites(const Skeleton& skeleton, const std::vector<double>& t_pose,
                                        const BodyDeviceSettings& settings);

struct EndSitePoint {
  int bone;
  QVector3D position;  // view frame, cm
};

// Which way the hips and the head face: the skeleton's front (and, for the
// head, its up) at the T-pose, in each bone's own frame; -1 for a bone the
// skeleton lacks (found by name, "hips" being the root).
struct FacingBones {
  int hips = -1, head = -1;
  QVector3D hips_front, head_front, head_up;
};
FacingBones device_facing_bones(const Skeleton& skeleton, const std::vector<double>& t_pose,
                                const BodyDeviceSettings& settings);

// Those directions in one frame, in the view frame; null for a missing bone.
struct Facing {
  QVector3D hips_front, head_front, head_up;
};

// A frame's joints and end sites in the view frame, posed once; `end_site_offsets`
// as device_end_sites gives them, `facing` as device_facing_bones does.
struct ViewFrame {
  std::vector<QVector3D> joints;
  std::vector<EndSitePoint> end_sites;
  Facing facing;
};
ViewFrame view_frame(const Skeleton& skeleton, const std::vector<QVector3D>& end_site_offsets,
                     const std::vector<double>& blocks, const BodyDeviceSettings& settings,
                     const FacingBones& facing = {});

// Where the end sites lie in a frame, in the view frame.
std::vector<EndSitePoint> view_end_sites(const Skeleton& skeleton,
                                         const std::vector<double>& t_pose,
                                         const std::vector<double>& blocks,
                                         const BodyDeviceSettings& settings);

}  // namespace orvinta::standin::logic
