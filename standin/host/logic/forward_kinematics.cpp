/*
 * Poses the device's skeleton from flat blocks of six values per bone and hands the results on in
 * the viewport's frame. Everything rests on pose_skeleton, which chains each bone onto its parent
 * in the device frame; the axis map is applied only to finished points and directions. Tip offsets
 * and facing directions are taken once from the T-pose in each bone's own frame, and view_frame
 * then turns them with the current pose.
 */
#include "forward_kinematics.h"

#include <stdexcept>
#include <unordered_map>

namespace orvinta::standin::logic {

// Each parent must come before its children, so parents[b] < b holds for every bone, which
// pose_skeleton relies on. A bone naming itself as parent is refused too, since its name is
// entered only after the lookup.
Skeleton skeleton_from(const std::vector<BoneSetup>& bones) {
  Skeleton skeleton;
  std::unordered_map<std::string, int> index;
  for (const auto& bone : bones) {
    int parent = -1;
    if (!bone.parent.empty()) {
      const auto found = index.find(bone.parent);
      if (found == index.end())
        throw std::invalid_argument("bone '" + bone.name + "' names parent '" + bone.parent +
                                    "' before it is defined");
      parent = found->second;
    }
    // A repeated name overwrites the entry, so later children attach to the newest bone of that
    // name.
    index[bone.name] = static_cast<int>(skeleton.names.size());
    skeleton.names.push_back(bone.name);
    skeleton.parents.push_back(parent);
  }
  return skeleton;
}

std::vector<JointPose> pose_skeleton(const Skeleton& skeleton, const std::vector<double>& blocks,
                                     const FrameConvention& convention) {
  if (blocks.size() < skeleton.size() * 6)
    throw std::invalid_argument("a pose needs " + std::to_string(skeleton.size() * 6) +
                                " values, got " + std::to_string(blocks.size()));
  std::vector<JointPose> pose(skeleton.size());
  // One forward pass is enough because the parent's pose is already final when a child reads it.
  for (std::size_t b = 0; b < skeleton.size(); ++b) {
    const double* block = &blocks[6 * b];
    const float cm = static_cast<float>(convention.cm_per_unit);
    const QVector3D offset = QVector3D(block[0], block[1], block[2]) * cm;
    const QQuaternion local = local_rotation(convention, {block[3], block[4], block[5]});
    const int parent = skeleton.parents[b];
    if (parent < 0) {
      pose[b] = {offset, local};
    } else {
      const JointPose& up = pose[parent];
      // Position and rotation can each be world or parent-relative. For a relative offset of (10,
      // 0, 0) under a parent at (0, 90, 0) turned 90 degrees about z, the joint lands at (0, 100,
      // 0).
      pose[b].position =
          convention.world_positions ? offset : up.position + up.rotation.rotatedVector(offset);
      pose[b].rotation = convention.world_rotations ? local : up.rotation * local;
    }
  }
  return pose;
}

std::vector<QVector3D> view_positions(const Skeleton& skeleton, const std::vector<double>& blocks,
                                      const BodyDeviceSettings& settings) {
  const AxisMap to_view =
      device_to_view(settings.up_axis, settings.front_axis, settings.coordinate_system);
  std::vector<QVector3D> points;
  // Mapped after the chain is complete: the map may be a mirror, which a quaternion cannot
  // express.
  for (const JointPose& joint : pose_skeleton(skeleton, blocks, frame_convention(settings))) {
    points.push_back(to_view.map(joint.position));
  }
  return points;
}

std::vector<QVector3D> device_end_sites(const Skeleton& skeleton, const std::vector<double>& t_pose,
                                        const BodyDeviceSettings& settings) {
  const AxisMap to_view =
      device_to_view(settings.up_axis, settings.front_axis, settings.coordinate_system);
  RestPose rest{skeleton.names, skeleton.parents, {}, {}};
  for (const JointPose& joint : pose_skeleton(skeleton, t_pose, frame_convention(settings))) {
    rest.positions.push_back(joint.position);
    rest.rotations.push_back(joint.rotation);
  }
  // The viewport's up and front are taken back into the device frame, where the rest pose lies.
  return end_site_offsets(rest, to_view.unmap({0, 1, 0}), to_view.unmap({0, 0, 1}));
}

FacingBones device_facing_bones(const Skeleton& skeleton, const std::vector<double>& t_pose,
                                const BodyDeviceSettings& settings) {
  const AxisMap to_view =
      device_to_view(settings.up_axis, settings.front_axis, settings.coordinate_system);
  const QVector3D front = to_view.unmap({0, 0, 1}), up = to_view.unmap({0, 1, 0});
  const std::vector<JointPose> rest = pose_skeleton(skeleton, t_pose, frame_convention(settings));
  FacingBones facing;
  for (std::size_t b = 0; b < skeleton.size(); ++b) {
    // The first root and the first bone named exactly "head" win; an index left negative means the
    // bone was not found.
    if (skeleton.parents[b] < 0 && facing.hips < 0) facing.hips = static_cast<int>(b);
    if (skeleton.names[b] == "head" && facing.head < 0) facing.head = static_cast<int>(b);
  }
  // Undoes the bone's rest rotation, so the vector is fixed to the bone. Turning it by the same
  // rest rotation gives the device's front again, and view_frame maps that to (0, 0, 1).
  const auto own = [&](int b, const QVector3D& v) {
    return rest[static_cast<std::size_t>(b)].rotation.inverted().rotatedVector(v);
  };
  if (facing.hips >= 0) facing.hips_front = own(facing.hips, front);
  if (facing.head >= 0) {
    facing.head_front = own(facing.head, front);
    facing.head_up = own(facing.head, up);
  }
  return facing;
}

ViewFrame view_frame(const Skeleton& skeleton, const std::vector<QVector3D>& end_site_offsets,
                     const std::vector<double>& blocks, const BodyDeviceSettings& settings,
                     const FacingBones& facing) {
  const AxisMap to_view =
      device_to_view(settings.up_axis, settings.front_axis, settings.coordinate_system);
  const std::vector<JointPose> pose = pose_skeleton(skeleton, blocks, frame_convention(settings));
  ViewFrame frame;
  frame.joints.reserve(pose.size());
  for (std::size_t b = 0; b < pose.size(); ++b) {
    frame.joints.push_back(to_view.map(pose[b].position));
    // A zero offset or a list shorter than the skeleton means no tip for that bone; its joint is
    // still added, so joints stay indexed by bone.
    if (b >= end_site_offsets.size() || end_site_offsets[b].isNull()) continue;
    const QVector3D tip = pose[b].position + pose[b].rotation.rotatedVector(end_site_offsets[b]);
    frame.end_sites.push_back({static_cast<int>(b), to_view.map(tip)});
  }
  // A bone that was not found, or lies outside the pose, yields a zero vector instead of a
  // direction.
  const auto turned = [&](int b, const QVector3D& own) {
    return b < 0 || static_cast<std::size_t>(b) >= pose.size()
               ? QVector3D()
               : to_view.map(pose[static_cast<std::size_t>(b)].rotation.rotatedVector(own));
  };
  frame.facing = {turned(facing.hips, facing.hips_front), turned(facing.head, facing.head_front),
                  turned(facing.head, facing.head_up)};
  return frame;
}

std::vector<EndSitePoint> view_end_sites(const Skeleton& skeleton,
                                         const std::vector<double>& t_pose,
                                         const std::vector<double>& blocks,
                                         const BodyDeviceSettings& settings) {
  // Poses the T-pose again on every call; for many frames, compute the offsets once and call
  // view_frame.
  return view_frame(skeleton, device_end_sites(skeleton, t_pose, settings), blocks, settings)
      .end_sites;
}

}  // namespace orvinta::standin::logic
