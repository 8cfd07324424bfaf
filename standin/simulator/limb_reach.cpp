/*
 * Corrects the legs and arms of one posed frame so that feet and hands meet the heights asked for.
 * For each limb, lift_sunk_limbs poses the body, measures the lowest point of the end bone's
 * group, and has bend_limb or pitch_foot write new joint angles into the body values. Both read
 * world positions from the pose they are given, which is out of date once they have written, so it
 * is computed again before each change.
 */
#include "simulator/limb_reach.h"

#include <QQuaternion>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <string>

#include "simulator/rotation.h"
#include "simulator/stream_pose.h"

namespace orvinta::sim {
namespace {

constexpr std::size_t kLimbBlock = core::kBlockSize;

void set_local(BodyValues& body, std::size_t b, const QQuaternion& parent_world,
               const QQuaternion& world) {
  // The conjugate undoes the parent's turn only if that is a unit quaternion, hence the
  // normalizing in the callers. The block's first three values stay as they are.
  const EulerAngles a = angles_of(parent_world.conjugated() * world);
  double* block = body.data() + b * kLimbBlock;
  block[3] = a.x;
  block[4] = a.y;
  block[5] = a.z;
}

float lowest_height(const StreamPose& pose, const std::vector<ContactPoint>& points) {
  float low = 1e30f;
  for (const ContactPoint& point : points) {
    const auto j = static_cast<std::size_t>(point.joint);
    low = std::min(low, (pose.at[j] + pose.world[j].rotatedVector(point.local)).y());
  }
  return low;
}

// Bends the limb root -> mid -> end so that the end rises by `rise`.
void bend_limb(BodyValues& body, const StreamPose& pose, std::size_t root, std::size_t mid,
               std::size_t end, float rise) {
  const QVector3D hip = pose.at[root], knee = pose.at[mid], ankle = pose.at[end];
  const QVector3D target = ankle + QVector3D(0, rise, 0);
  const float upper = (knee - hip).length(), lower = (ankle - knee).length();
  const QVector3D line = target - hip;
  // Keeps to lengths the two bones can span: for 40 and 38, from 2.001 to 77.999. A target further
  // off is approached along the same line but not reached.
  const float reach =
      std::clamp(line.length(), std::abs(upper - lower) + 1e-3f, upper + lower - 1e-3f);
  const QVector3D along = line.normalized();
  // The part of the old knee offset square to the new line, so the knee keeps bending to the side
  // it already bends to.
  QVector3D side = (knee - hip) - QVector3D::dotProduct(knee - hip, along) * along;
  if (side.lengthSquared() < 1e-6f) return;  // a straight limb: no side to bend it to
  side.normalize();
  // Law of cosines: two bones of 40 and a reach of 64 put the knee 32 along the line and 24 out to
  // the side.
  const float a = (upper * upper - lower * lower + reach * reach) / (2 * reach);
  const QVector3D new_knee =
      hip + along * a + side * std::sqrt(std::max(0.0f, upper * upper - a * a));
  const QVector3D new_ankle = hip + along * reach;
  // The lower bone is first carried along by the root's turn, so the middle joint adds only what
  // is still lacking.
  const QQuaternion turn_root = QQuaternion::rotationTo(knee - hip, new_knee - hip);
  const QQuaternion turn_mid =
      QQuaternion::rotationTo(turn_root.rotatedVector(ankle - knee), new_ankle - new_knee);
  const QQuaternion root_world = (turn_root * pose.world[root]).normalized();
  const QQuaternion mid_world = (turn_mid * turn_root * pose.world[mid]).normalized();
  const int parent = stream_parent(root);
  set_local(body, root, parent < 0 ? QQuaternion() : pose.world[static_cast<std::size_t>(parent)],
            root_world);
  set_local(body, mid, root_world, mid_world);
  // The end's parent has turned, so its local angles must be rewritten for it to keep its turn in
  // the world.
  set_local(body, end, mid_world, pose.world[end]);
}

// Pitches the foot about its ankle so that its lowest point rises by `rise`:
// for a leg that kneels, whose knee must stay where it rests.
void pitch_foot(BodyValues& body, const StreamPose& pose, const std::vector<ContactPoint>& points,
                std::size_t foot, float rise) {
  QVector3D lowest(0, 1e30f, 0);
  for (const ContactPoint& point : points) {
    const auto j = static_cast<std::size_t>(point.joint);
    const QVector3D p = pose.at[j] + pose.world[j].rotatedVector(point.local);
    if (p.y() < lowest.y()) lowest = p;
  }
  const QVector3D from = lowest - pose.at[foot];
  const float flat = std::hypot(from.x(), from.z()), length = from.length();
  // A point straight above or below the ankle gives no direction to pitch in.
  if (flat < 1e-4f || length < 1e-4f) return;
  const float now = std::atan2(from.y(), flat);
  // For a point 8 ahead and 6 below the ankle, a rise of 2 takes the angle from -36.9 to -23.6
  // degrees.
  const float wanted = std::asin(std::clamp((from.y() + rise) / length, -1.0f, 1.0f));
  const QVector3D axis =
      QVector3D::crossProduct(QVector3D(from.x(), 0, from.z()) / flat, QVector3D(0, 1, 0));
  const QQuaternion turn = QQuaternion::fromAxisAndAngle(axis, qRadiansToDegrees(wanted - now));
  set_local(body, foot, pose.world[static_cast<std::size_t>(stream_parent(foot))],
            (turn * pose.world[foot]).normalized());
}

struct Limb {
  const char *root, *mid, *end;
};
// In each row a bone must be the parent of the next, as bend_limb passes them to set_local that
// way.
constexpr Limb kLimbs[] = {{"leftupleg", "leftleg", "leftfoot"},
                           {"rightupleg", "rightleg", "rightfoot"},
                           {"leftarm", "leftforearm", "lefthand"},
                           {"rightarm", "rightforearm", "righthand"}};

// How far a group's lowest point should rise (negative: sink).
float wanted_rise(float low, float planted) {
  // With a planted height of 0.5, a low of 3 gives -1, down to the band's top at 2, and a low of
  // -0.4 gives 0.4, up to the floor.
  if (planted < 0) return low < 0 ? -low : 0.0f;
  if (low > planted + kPlantedBand) return planted + kPlantedBand - low;
  if (low < std::max(0.0f, planted - kPlantedBand))
    return std::max(0.0f, planted - kPlantedBand) - low;
  return 0.0f;
}

// The group of a bone, or -1.
int group_of(const std::vector<ContactGroup>& groups, std::size_t bone) {
  for (std::size_t g = 0; g < groups.size(); ++g)
    if (groups[g].bone == static_cast<int>(bone)) return static_cast<int>(g);
  return -1;
}

}  // namespace

void lift_sunk_limbs(BodyValues& body, const std::vector<ContactGroup>& groups,
                     const std::array<QVector3D, core::kBoneCount>& offsets,
                     const std::vector<float>& planted) {
  for (const Limb& limb : kLimbs) {
    const std::size_t mid = core::bone_index(limb.mid), end = core::bone_index(limb.end);
    const int g = group_of(groups, end);
    if (g < 0) continue;
    const auto& group = groups[static_cast<std::size_t>(g)];
    const bool foot = std::string_view(limb.end).ends_with("foot");
    // A hand reaches down no further than its arm puts it: only out of the floor.
    const float target = foot ? planted[static_cast<std::size_t>(g)] : -1.0f;
    // After a pitch another point of the foot may be the lowest, so a second pass measures again.
    for (int pass = 0; pass < 2; ++pass) {
      const StreamPose pose = stream_pose(body, offsets);
      const float rise = wanted_rise(lowest_height(pose, group.stream), target);
      if (std::abs(rise) < 1e-3f) break;
      const int knee = group_of(groups, mid);
      // Bending the leg would move a knee that rests on the floor, so only the foot turns.
      if (foot && knee >= 0 && planted[static_cast<std::size_t>(knee)] >= 0)
        pitch_foot(body, pose, group.stream, end, rise);
      else
        bend_limb(body, pose, core::bone_index(limb.root), mid, end, rise);
    }
  }
}

}  // namespace orvinta::sim
