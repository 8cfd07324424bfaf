#include "simulator/bvh_retarget.h"

#include <algorithm>

#include "simulator/bone_aliases.h"
#include "simulator/rotation.h"

namespace orvinta::sim {
namespace {

constexpr std::size_t kBones = tables::kBoneCount;
constexpr std::size_t kBlock = tables::kBlockSize;

std::array<int, kBones> bone_parents() {
  std::array<int, kBones> parents;
  for (std::size_t b = 0; b < kBones; ++b) {
    parents[b] = -1;
    for (std::size_t p = 0; p < b; ++p)
      if (tables::bone_records[p].name == tables::bone_records[b].parent)
        parents[b] = static_cast<int>(p);
  }
  return parents;
}

QQuaternion t_pose_rotation(std::size_t bone) {
  const double* block = tables::t_pose_data.data() + bone * kBlock;
  return quaternion_of({block[3], block[4], block[5]});
}

// Rest positions of the joints relative to the root, in file units.
std::vector<QVector3D> rest_positions(const BvhClip& clip) {
  std::vector<QVector3D> out(clip.joints.size());
  for (std::size_t j = 1; j < clip.joints.size(); ++j) {
    const auto& o = clip.joints[j].offset;
    out[j] = out[static_cast<std::size_t>(clip.joints[j].parent)] + QVector3D(o[0], o[1], o[2]);
  }
  return out;
}

// The file's hip height: the root's height in the first frame, or the depth of
// the lowest joint below the root when the root's translation is not a height.
double file_hip_height(const BvhClip& clip, const std::vector<QVector3D>& rest) {
  const double first = joint_translation(clip.joints[0], clip.frame(0)).y();
  if (first > 0.0) return first;
  double lowest = 0.0;
  for (const QVector3D& p : rest) lowest = std::min<double>(lowest, p.y());
  return -lowest > 0.0 ? -lowest : 1.0;
}

// The stream's skeleton has its right side on +x.
bool faces_other_way(const std::array<int, kBones>& match, const std::vector<QVector3D>& rest) {
  for (std::string_view left : {"leftupleg", "leftarm", "leftshoulder"}) {
    for (std::size_t b = 0; b < kBones; ++b) {
      if (tables::bone_records[b].name != left || match[b] < 0) continue;
      const float x = rest[static_cast<std::size_t>(match[b])].x();
      if (x != 0.0f) return x > 0.0f;
    }
  }
  return false;
}

// The bone whose place gives a bone's direction: its first child, except that a
// hand points along its middle finger (the in-hand bones sit near the wrist).
std::array<int, kBones> aim_bones(const std::array<int, kBones>& parents) {
  std::array<int, kBones> aim;
  aim.fill(-1);
  for (std::size_t b = kBones; b-- > 1;)
    aim[static_cast<std::size_t>(parents[b])] = static_cast<int>(b);
  for (std::size_t b = 0; b < kBones; ++b) {
    const std::string_view name = tables::bone_records[b].name;
    if (name.ends_with("hand")) {
      const std::string middle = std::string(name) + "middle1";
      for (std::size_t c = 0; c < kBones; ++c)
        if (tables::bone_records[c].name == middle) aim[b] = static_cast<int>(c);
    }
  }
  aim[0] = -1;  // the hips' children spread out; no one direction
  return aim;
}

// Rest places of the stream's bones, in centimetres from the hips.
std::array<QVector3D, kBones> stream_rest_positions(const std::array<int, kBones>& parents,
                                                    const std::array<QQuaternion, kBones>& world) {
  std::array<QVector3D, kBones> out;
  for (std::size_t b = 1; b < kBones; ++b) {
    const double* o = tables::t_pose_data.data() + b * kBlock;
    const auto p = static_cast<std::size_t>(parents[b]);
    out[b] = out[p] + world[p].rotatedVector(QVector3D(o[0], o[1], o[2]));
  }
  return out;
}

// Direction of a joint in the file's rest pose: towards the joint that drives
// the aim bone, or else along its first child with a length.
QVector3D file_direction(const BvhClip& clip, const std::vector<QVector3D>& rest, int joint,
                         int aim_joint) {
  if (aim_joint >= 0)
    return rest[static_cast<std::size_t>(aim_joint)] - rest[static_cast<std::size_t>(joint)];
  for (int j = joint;;) {
    int child = -1;
    for (std::size_t c = static_cast<std::size_t>(j) + 1; c < clip.joints.size() && child < 0; ++c)
      if (clip.joints[c].parent == j) child = static_cast<int>(c);
    if (child < 0) return {};
    const QVector3D step =
        rest[static_cast<std::size_t>(child)] - rest[static_cast<std::size_t>(joint)];
    if (step.lengthSquared() > 1e-8f) return step;
    j = child;
  }
}

struct Retargeter {
  const BvhClip& clip;
  std::array<int, kBones> match;
  std::array<int, kBones> parents = bone_parents();
  std::array<QQuaternion, kBones> rest_world;
  // Turns each bone from its rest direction to the file's rest direction, so
  // that a file whose rest pose is not this T-pose still plays its poses.
  std::array<QQuaternion, kBones> rest_fix;
  QQuaternion turn;  // identity, or half a turn about y
  QVector3D first_root;
  double scale = 1.0;

  std::vector<QQuaternion> joint_world(std::span<const double> row) const {
    std::vector<QQuaternion> world(clip.joints.size());
    for (std::size_t j = 0; j < clip.joints.size(); ++j) {
      const QQuaternion local = joint_rotation(clip.joints[j], row);
      const int parent = clip.joints[j].parent;
      world[j] = parent < 0 ? local : world[static_cast<std::size_t>(parent)] * local;
    }
    return world;
  }

  BodyValues frame(std::span<const double> row) const {
    const std::vector<QQuaternion> joints = joint_world(row);
    BodyValues body = tables::t_pose_data;
    std::array<QQuaternion, kBones> world;
    for (std::size_t b = 0; b < kBones; ++b) {
      const QQuaternion parent_world =
          parents[b] < 0 ? QQuaternion() : world[static_cast<std::size_t>(parents[b])];
      if (match[b] < 0) {
        world[b] = parent_world * t_pose_rotation(b);
        continue;
      }
      const QQuaternion delta =
          turn * joints[static_cast<std::size_t>(match[b])] * turn.conjugated();
      world[b] = (delta * rest_fix[b] * rest_world[b]).normalized();
      const EulerAngles a = angles_of(parent_world.conjugated() * world[b]);
      double* block = body.data() + b * kBlock;
      block[3] = a.x;
      block[4] = a.y;
      block[5] = a.z;
    }
    const QVector3D moved = turn.rotatedVector(joint_translation(clip.joints[0], row) - first_root);
    body[0] += moved.x() * scale;
    body[1] += moved.y() * scale;
    body[2] += moved.z() * scale;
    return body;
  }
};

void align_rest_poses(Retargeter& r, const std::vector<QVector3D>& rest) {
  const std::array<int, kBones> aim = aim_bones(r.parents);
  const std::array<QVector3D, kBones> ours = stream_rest_positions(r.parents, r.rest_world);
  for (std::size_t b = 0; b < kBones; ++b) {
    if (r.match[b] < 0 || aim[b] < 0) continue;
    const auto a = static_cast<std::size_t>(aim[b]);
    const QVector3D file =
        r.turn.rotatedVector(file_direction(r.clip, rest, r.match[b], r.match[a]));
    const QVector3D mine = ours[a] - ours[b];
    if (file.lengthSquared() < 1e-8f || mine.lengthSquared() < 1e-8f) continue;
    r.rest_fix[b] = QQuaternion::rotationTo(mine.normalized(), file.normalized());
  }
}

}  // namespace

RetargetedClip retarget(const BvhClip& clip) {
  RetargetedClip out;
  out.frame_time = clip.frame_time;
  if (clip.joints.empty() || clip.frame_count == 0) return out;
  const std::vector<QVector3D> rest = rest_positions(clip);
  Retargeter r{clip, match_bones(clip), bone_parents(), {}, {}, QQuaternion(), QVector3D(), 1.0};
  for (std::size_t b = 0; b < kBones; ++b) {
    const QQuaternion parent = r.parents[b] < 0 ? QQuaternion() : r.rest_world[r.parents[b]];
    r.rest_world[b] = parent * t_pose_rotation(b);
    out.matched_bones += r.match[b] >= 0;
  }
  out.turned = faces_other_way(r.match, rest);
  if (out.turned) r.turn = QQuaternion::fromAxisAndAngle(0, 1, 0, 180);
  align_rest_poses(r, rest);
  r.first_root = joint_translation(clip.joints[0], clip.frame(0));
  r.scale = tables::t_pose_data[1] / file_hip_height(clip, rest);
  out.scale = r.scale;
  out.frames.reserve(clip.frame_count);
  for (std::size_t f = 0; f < clip.frame_count; ++f) out.frames.push_back(r.frame(clip.frame(f)));
  return out;
}

}  // namespace orvinta::sim
