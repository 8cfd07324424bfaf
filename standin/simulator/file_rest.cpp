#include "simulator/file_rest.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

#include "simulator/file_axes.h"
#include "simulator/file_pose.h"

namespace orvinta::sim {
namespace {

QVector3D axis_vector(standin::SignedAxis a) {
  QVector3D v;
  v[a.axis] = static_cast<float>(a.sign);
  return v;
}

// The up axis the motion shows: where the head lies from the hips, summed
// over the take (a performer lying down for a moment does not turn it).
standin::SignedAxis motion_up(const BvhClip& clip, const std::array<int, core::kBoneCount>& match) {
  QVector3D sum;
  for (std::size_t f = 0; f < clip.frame_count; ++f)
    sum += body_up_direction(match, file_pose(clip, clip.frame(f)).positions).normalized();
  return standin::nearest_axis(sum);
}

// The frame whose head stands most nearly straight above its hips.
std::size_t most_upright_frame(const BvhClip& clip, const std::array<int, core::kBoneCount>& match,
                               const QVector3D& up) {
  std::size_t best = 0;
  float best_dot = -2.0f;
  for (std::size_t f = 0; f < clip.frame_count; ++f) {
    const QVector3D along = body_up_direction(match, file_pose(clip, clip.frame(f)).positions);
    const float d = QVector3D::dotProduct(along.normalized(), up);
    if (d > best_dot) best_dot = d, best = f;
  }
  return best;
}

// From the right joint of a pair to the left, summed over the pairs.
QVector3D left_of(const std::array<int, core::kBoneCount>& match, const std::vector<QVector3D>& at,
                  std::initializer_list<std::string_view> limbs) {
  QVector3D left;
  for (std::string_view limb : limbs) {
    const int l = match[core::bone_index("left" + std::string(limb))];
    const int r = match[core::bone_index("right" + std::string(limb))];
    if (l >= 0 && r >= 0) left += at[static_cast<std::size_t>(l)] - at[static_cast<std::size_t>(r)];
  }
  return left;
}

int depth_of(const BvhClip& clip, int joint) {
  int depth = 0;
  for (; joint >= 0; joint = clip.joints[static_cast<std::size_t>(joint)].parent) ++depth;
  return depth;
}

// The joint both arms hang from (the chest), or -1.
int arms_joint(const BvhClip& clip, const std::array<int, core::kBoneCount>& match) {
  int l = match[core::bone_index("leftarm")], r = match[core::bone_index("rightarm")];
  if (l < 0 || r < 0) return -1;
  while (l != r) {
    if (depth_of(clip, l) >= depth_of(clip, r))
      l = clip.joints[static_cast<std::size_t>(l)].parent;
    else
      r = clip.joints[static_cast<std::size_t>(r)].parent;
    if (l < 0 || r < 0) return -1;
  }
  return l;
}

// How far up the torso each joint lies, from the hips (0: the hips, the legs
// and the root) to the chest (1: the chest and all above and beside it), the
// spine's joints in between by their place in the chain.
std::vector<float> torso_shares(const BvhClip& clip,
                                const std::array<int, core::kBoneCount>& match) {
  std::vector<float> share(clip.joints.size(), 0.0f);
  const int hips = match[0], chest = arms_joint(clip, match);
  if (chest < 0 || (chest != hips && !is_below(clip, static_cast<std::size_t>(chest), hips)))
    return share;
  const int steps = depth_of(clip, chest) - depth_of(clip, hips);
  for (std::size_t j = 0; j < clip.joints.size(); ++j) {
    const int joint = static_cast<int>(j);
    if (joint == chest || is_below(clip, j, chest)) {
      share[j] = 1.0f;
    } else if (steps > 0 && is_below(clip, static_cast<std::size_t>(chest), joint) &&
               is_below(clip, j, hips)) {
      share[j] = static_cast<float>(depth_of(clip, joint) - depth_of(clip, hips)) /
                 static_cast<float>(steps);
    }
  }
  return share;
}

// The turn about `up` that takes `from` onto `to`, both laid flat first.
QQuaternion heading_between(const QVector3D& from, QVector3D to, const QVector3D& up) {
  to -= QVector3D::dotProduct(to, up) * up;
  if (to.lengthSquared() < 1e-8f) return QQuaternion();
  return QQuaternion::rotationTo(from, to.normalized());
}

}  // namespace

bool rest_pose_stands(const std::array<int, core::kBoneCount>& match,
                      const std::vector<QVector3D>& rest) {
  const QVector3D up = body_up_direction(match, rest).normalized();
  const QVector3D hips = rest[static_cast<std::size_t>(match[0])];
  for (std::string_view leg : {"leftfoot", "rightfoot", "leftleg", "rightleg"}) {
    const int joint = match[core::bone_index(leg)];
    if (joint < 0) continue;
    const QVector3D down = rest[static_cast<std::size_t>(joint)] - hips;
    if (QVector3D::dotProduct(down, up) > -0.5f * down.length()) return false;
  }
  return true;
}

FileRest file_rest(const BvhClip& clip, const std::array<int, core::kBoneCount>& match,
                   std::optional<standin::SignedAxis> up) {
  FileRest rest;
  rest.positions = file_pose(clip, {}).positions;
  rest.how = up ? "up as --up-axis says" : "read from the rest pose";
  if (clip.frame_count == 0 || rest_pose_stands(match, rest.positions)) return rest;

  const std::string laid =
      standin::name_of(standin::nearest_axis(body_up_direction(match, rest.positions)));
  if (!up) {
    up = motion_up(clip, match);
    rest.up = up;
    rest.how =
        "read from the motion, the head above the hips: the rest pose does not stand, "
        "its legs run on along " +
        laid + " as its spine does";
  }
  const QVector3D up_vector = axis_vector(*up);
  const FilePose pose = file_pose(clip, clip.frame(most_upright_frame(clip, match, up_vector)));

  // At rest the body faces along the axis nearest its facing in that pose; the
  // hips and the chest each turn from there as they face in the pose (the
  // chest may turn against the hips), the spine between them in steps.
  const QVector3D left = body_left_direction(match, pose.positions);
  const QVector3D facing = axis_vector(
      standin::nearest_axis(left - QVector3D::dotProduct(left, up_vector) * up_vector, up->axis));
  const QQuaternion hips =
      heading_between(facing, left_of(match, pose.positions, {"upleg"}), up_vector);
  const QQuaternion chest =
      heading_between(facing, left_of(match, pose.positions, {"arm", "shoulder"}), up_vector);
  const std::vector<float> shares = torso_shares(clip, match);

  rest.turns.resize(clip.joints.size());
  for (std::size_t j = 0; j < clip.joints.size(); ++j) {
    const QQuaternion heading = QQuaternion::slerp(hips, chest, shares[j]);
    rest.turns[j] = pose.rotations[j].conjugated() * heading;
    const int parent = clip.joints[j].parent;
    if (parent < 0) {
      rest.positions[j] = QVector3D();
      continue;
    }
    // The joint where its parent's frame, turned to rest, puts it.
    const auto p = static_cast<std::size_t>(parent);
    rest.positions[j] =
        rest.positions[p] + (pose.rotations[p] * rest.turns[p])
                                .conjugated()
                                .rotatedVector(pose.positions[j] - pose.positions[p]);
  }
  return rest;
}

}  // namespace orvinta::sim
