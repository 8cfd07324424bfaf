#include "simulator/bvh_retarget.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

#include "coordinate_basis.h"
#include "end_sites.h"
#include "simulator/bone_aliases.h"
#include "simulator/chain_ends.h"
#include "simulator/file_axes.h"
#include "simulator/file_pose.h"
#include "simulator/file_rest.h"
#include "simulator/floor_contacts.h"
#include "simulator/foot_lock.h"
#include "simulator/limb_reach.h"
#include "simulator/rotation.h"
#include "simulator/torso_chain.h"

namespace orvinta::sim {
namespace {

constexpr std::size_t kBones = core::kBoneCount;
constexpr std::size_t kBlock = core::kBlockSize;
const QVector3D kUp(0, 1, 0), kFront(0, 0, 1);

using standin::AxisMap;

std::array<int, kBones> bone_parents() {
  std::array<int, kBones> parents;
  for (std::size_t b = 0; b < kBones; ++b) {
    const std::size_t parent = core::bone_index(core::bone_records[b].parent);
    parents[b] = parent < kBones ? static_cast<int>(parent) : -1;
  }
  return parents;
}

QVector3D t_pose_offset(std::size_t bone) {
  const double* block = core::t_pose_data.data() + bone * kBlock;
  return QVector3D(block[0], block[1], block[2]);
}

std::array<QVector3D, kBones> t_pose_offsets() {
  std::array<QVector3D, kBones> offsets;
  for (std::size_t b = 0; b < kBones; ++b) offsets[b] = t_pose_offset(b);
  return offsets;
}

QQuaternion t_pose_rotation(std::size_t bone) {
  const double* block = core::t_pose_data.data() + bone * kBlock;
  return quaternion_of({block[3], block[4], block[5]});
}

// The stream's T-pose in the world, hips where the T-pose stands them.
standin::RestPose stream_rest_pose(const std::array<int, kBones>& parents) {
  standin::RestPose rest;
  for (std::size_t b = 0; b < kBones; ++b) {
    rest.names.emplace_back(core::bone_records[b].name);
    rest.parents.push_back(parents[b]);
    if (parents[b] < 0) {
      rest.positions.push_back(t_pose_offset(b));
      rest.rotations.push_back(t_pose_rotation(b));
      continue;
    }
    const auto p = static_cast<std::size_t>(parents[b]);
    rest.positions.push_back(rest.positions[p] + rest.rotations[p].rotatedVector(t_pose_offset(b)));
    rest.rotations.push_back(rest.rotations[p] * t_pose_rotation(b));
  }
  return rest;
}

bool is_hand(std::size_t bone) {
  return core::bone_records[bone].name.ends_with("hand");
}

bool is_foot(std::size_t bone) {
  return core::bone_records[bone].name.ends_with("foot");
}

// The turn about the up axis that takes the heading of `from` onto that of
// `to`; none where either points straight up or down.
QQuaternion heading_turn(const QVector3D& from, const QVector3D& to) {
  const QVector3D a(from.x(), 0, from.z()), b(to.x(), 0, to.z());
  if (a.lengthSquared() < 1e-8f * from.lengthSquared() ||
      b.lengthSquared() < 1e-8f * to.lengthSquared())
    return QQuaternion();
  const float degrees =
      qRadiansToDegrees(std::atan2(QVector3D::crossProduct(a, b).y(), QVector3D::dotProduct(a, b)));
  return QQuaternion::fromAxisAndAngle(kUp, degrees);
}

// The bone a bone's direction is taken towards: its first child, except that
// a hand points along its middle finger (the in-hand bones sit at the wrist).
std::array<int, kBones> aim_bones(const std::array<int, kBones>& parents) {
  std::array<int, kBones> aim;
  aim.fill(-1);
  for (std::size_t b = kBones; b-- > 1;)
    aim[static_cast<std::size_t>(parents[b])] = static_cast<int>(b);
  for (std::size_t b = 0; b < kBones; ++b) {
    const std::string_view name = core::bone_records[b].name;
    if (name.ends_with("hand")) {
      const std::size_t middle = core::bone_index(std::string(name) + "middle1");
      if (middle < kBones) aim[b] = static_cast<int>(middle);
    }
  }
  // The hips' children spread out: the hips point up the spine.
  aim[0] = static_cast<int>(core::bone_index("spine"));
  return aim;
}

// Which way a matched bone points: along the file's segment between two joints.
struct Aim {
  QVector3D file_rest;     // the segment's rest direction, in the stream's frame
  int from = -1, to = -1;  // -1: the bone takes the file joint's rotation as it is
};

// The nearest joint above `joint` that lies elsewhere at rest.
int distinct_ancestor(const BvhClip& clip, const std::vector<QVector3D>& rest, int joint) {
  const auto at = static_cast<std::size_t>(joint);
  for (int j = clip.joints[at].parent; j >= 0; j = clip.joints[static_cast<std::size_t>(j)].parent)
    if ((rest[static_cast<std::size_t>(j)] - rest[at]).lengthSquared() > 1e-8f) return j;
  return -1;
}

struct Retargeter {
  Retargeter(const BvhClip& c, const std::vector<FixedMatch>& fixed)
      : clip(c), match(match_bones(c, fixed)) {}

  const BvhClip& clip;
  std::array<int, kBones> match;
  std::array<int, kBones> parents = bone_parents();
  standin::RestPose rest = stream_rest_pose(parents);
  std::vector<QVector3D> tips = standin::end_site_offsets(rest, kUp, kFront);
  std::array<QVector3D, kBones> offsets = t_pose_offsets();
  AxisMap to_stream = standin::stream_file_mirror();
  std::array<Aim, kBones> aims;
  std::vector<QVector3D> file_rest;  // in the file's axes
  std::vector<QQuaternion> turns;    // of the joints' frames, for a rest pose read from the motion
  // Turns each bone from its rest direction to the file's rest direction, so
  // that a file whose rest pose is not this T-pose still plays its poses.
  std::array<QQuaternion, kBones> rest_fix;
  QVector3D first_root;
  double scale = 1.0;
  std::vector<ContactGroup> contacts;

  // The stream's rest direction of bone b and the file joint it aims at: the
  // next matched bone down its chain, or else the chain's tip.
  std::pair<QVector3D, int> aim_target(std::size_t b, const std::array<int, kBones>& aim,
                                       const std::array<int, kBones>& toes) const {
    int a = aim[b], last = static_cast<int>(b);
    while (a >= 0 && match[static_cast<std::size_t>(a)] < 0) {
      last = a;
      a = aim[static_cast<std::size_t>(a)];
    }
    const QVector3D from = rest.positions[b];
    if (a >= 0) {
      const int joint = match[static_cast<std::size_t>(a)];
      return {rest.positions[static_cast<std::size_t>(a)] - from,
              is_below(clip, static_cast<std::size_t>(joint), match[b]) ? joint : -1};
    }
    const auto leaf = static_cast<std::size_t>(last);
    const QVector3D tip = rest.positions[leaf] + rest.rotations[leaf].rotatedVector(tips[leaf]);
    const int joint = toes[b] >= 0 ? toes[b] : chain_end(clip, match[b], is_hand(b));
    return {tip - from, joint == match[b] ? -1 : joint};
  }

  // A hand with nothing to aim at (no finger, no End Site) points on from its
  // forearm at rest and turns only as its own joint does.
  void carry_on_at_rest(std::size_t b, const QVector3D& mine, const std::vector<QVector3D>& file) {
    const int to = match[b], from = distinct_ancestor(clip, file, to);
    if (from < 0) return;
    const QVector3D along =
        to_stream.map(file[static_cast<std::size_t>(to)] - file[static_cast<std::size_t>(from)]);
    rest_fix[b] = QQuaternion::rotationTo(mine.normalized(), along.normalized());
  }

  // The file joint a matched bone is aimed at (-1 for none), and the stream's
  // rest direction it stands for. A hand is aimed where its joints are, never
  // at a joint on the wrist itself, whatever that joint is called.
  std::pair<QVector3D, int> rest_aim(std::size_t b, const std::array<int, kBones>& aim,
                                     const std::array<int, kBones>& toes,
                                     const std::vector<QVector3D>& file) const {
    auto [mine, joint] = aim_target(b, aim, toes);
    if (is_hand(b) && (joint < 0 || same_place(file, joint, match[b])))
      joint = hand_reach(clip, file, match[b]);
    return {mine, joint};
  }

  int hips_joint() const { return match[0]; }

  QQuaternion parent_world(const std::vector<QQuaternion>& world, std::size_t b) const {
    return parents[b] < 0 ? QQuaternion() : world[static_cast<std::size_t>(parents[b])];
  }

  // The file's hips to neck in the stream's axes, or nothing without a neck.
  QVector3D file_chain(const FilePose& file) const {
    const int neck = match[core::bone_index("neck")];
    if (neck < 0) return {};
    return to_stream.map(file.positions[static_cast<std::size_t>(neck)] -
                         file.positions[static_cast<std::size_t>(hips_joint())]);
  }

  void align_rest_poses() {
    const std::vector<QVector3D>& file = file_rest;
    const std::array<int, kBones> aim = aim_bones(parents);
    const std::array<int, kBones> toes = match_toes(clip, match);
    for (std::size_t b = 0; b < kBones; ++b) {
      if (match[b] < 0) continue;
      const auto [mine, joint] = rest_aim(b, aim, toes, file);
      if (mine.lengthSquared() < 1e-8f) continue;
      if (joint < 0) {
        if (is_hand(b)) carry_on_at_rest(b, mine, file);
        continue;
      }
      int from = match[b], to = joint;
      // The file's next joint sits in the same place (CMU's Neck on Spine1):
      // its segment carries on the one that leads into this joint.
      if (same_place(file, to, from)) {
        to = from;
        from = distinct_ancestor(clip, file, to);
        if (from < 0) continue;
      }
      const QVector3D along =
          to_stream.map(file[static_cast<std::size_t>(to)] - file[static_cast<std::size_t>(from)]);
      // A foot turns from its rest as the file's does, so that a sole flat on
      // the floor stays flat: the two feet's rest pitches differ (ankle to
      // toes 32 degrees below level in the stream, 10 to 20 in captures),
      // their headings are made one.
      if (is_foot(b)) {
        rest_fix[b] = heading_turn(mine, along);
        continue;
      }
      aims[b] = {along.normalized(), from, to};
      rest_fix[b] = QQuaternion::rotationTo(mine.normalized(), along.normalized());
    }
  }

  // World rotation of a matched bone: the file joint's turn from rest applied
  // to the bone's (aligned) rest orientation, then swung onto the file's
  // segment, which joints the stream lacks may have turned further.
  QQuaternion bone_world(std::size_t b, const FilePose& file) const {
    const auto j = static_cast<std::size_t>(match[b]);
    const QQuaternion turn = to_stream.map(file.rotations[j]);
    QQuaternion world = turn * rest_fix[b] * rest.rotations[b];
    const Aim& aim = aims[b];
    if (aim.from >= 0) {
      const QVector3D now = turn.rotatedVector(aim.file_rest);
      const QVector3D wanted = to_stream.map(file.positions[static_cast<std::size_t>(aim.to)] -
                                             file.positions[static_cast<std::size_t>(aim.from)]);
      if (wanted.lengthSquared() > 1e-8f)
        world = QQuaternion::rotationTo(now, wanted.normalized()) * world;
    }
    return world.normalized();
  }

  struct Frame {
    BodyValues body;
    FrameContacts contacts;
  };
  Frame frame(std::span<const double> row) const {
    const FilePose file = file_pose(clip, row, turns);
    std::vector<QQuaternion> world(kBones);
    for (std::size_t b = 0; b < kBones; ++b)
      world[b] = match[b] < 0 ? parent_world(world, b) * t_pose_rotation(b) : bone_world(b, file);
    const std::array<bool, kBones> bent = bend_torso(match, offsets, file_chain(file), world);
    // Bones that follow a bent one follow it as it now lies.
    for (std::size_t b = 0; b < kBones; ++b)
      if (match[b] < 0 && !bent[b]) world[b] = parent_world(world, b) * t_pose_rotation(b);
    BodyValues body = core::t_pose_data;
    for (std::size_t b = 0; b < kBones; ++b) {
      if (match[b] < 0 && !bent[b]) continue;
      const EulerAngles a = angles_of(parent_world(world, b).conjugated() * world[b]);
      double* block = body.data() + b * kBlock;
      block[3] = a.x;
      block[4] = a.y;
      block[5] = a.z;
    }
    // The hips, not the root: a static root may stand above the joint that travels.
    const QVector3D root = to_stream.map(file.positions[static_cast<std::size_t>(hips_joint())]);
    const QVector3D moved = (root - first_root) * static_cast<float>(scale);
    body[0] += moved.x();
    body[1] = root.y() * scale;
    body[2] += moved.z();
    return {body, contacts_of(file, stream_positions(body, world), world)};
  }

  // The stream's joints in the world, the hips where the frame puts them.
  std::vector<QVector3D> stream_positions(const BodyValues& body,
                                          const std::vector<QQuaternion>& world) const {
    std::vector<QVector3D> at(kBones);
    at[0] = QVector3D(body[0], body[1], body[2]);
    for (std::size_t b = 1; b < kBones; ++b) {
      const auto p = static_cast<std::size_t>(parents[b]);
      at[b] = at[p] + world[p].rotatedVector(t_pose_offset(b));
    }
    return at;
  }

  FrameContacts contacts_of(const FilePose& file, const std::vector<QVector3D>& at,
                            const std::vector<QQuaternion>& world) const {
    FrameContacts out;
    for (const ContactGroup& group : contacts) {
      out.stream.push_back(lowest_point(group.stream, at, world, AxisMap{}));
      out.file.push_back(lowest_point(group.file, file.positions, file.rotations, to_stream) *
                         static_cast<float>(scale));
      const auto joint = static_cast<std::size_t>(group.file.front().joint);
      out.file_joint.push_back(to_stream.map(file.positions[joint]) * static_cast<float>(scale));
    }
    return out;
  }
};

// Hip to knee to ankle, averaged over the legs the file has.
double leg_length(const std::array<int, kBones>& match, const std::vector<QVector3D>& at) {
  double total = 0;
  int legs = 0;
  for (std::string_view side : {"left", "right"}) {
    const std::string s(side);
    const int hip = match[core::bone_index(s + "upleg")], knee = match[core::bone_index(s + "leg")],
              ankle = match[core::bone_index(s + "foot")];
    if (hip < 0 || knee < 0 || ankle < 0) continue;
    total += (at[static_cast<std::size_t>(knee)] - at[static_cast<std::size_t>(hip)]).length() +
             (at[static_cast<std::size_t>(ankle)] - at[static_cast<std::size_t>(knee)]).length();
    ++legs;
  }
  return legs > 0 ? total / legs : 0.0;
}

// Each group's height in the file where it rests on the floor, else -1; all
// -1 unless a knee or the hips is near the floor too (kneeling, seated, on
// the way down), where the two skeletons' legs cannot stand on the same parts
// by a shift alone. Standing, the feet keep the file's directions.
std::vector<float> planted_heights(const FrameContacts& frame, double floor,
                                   const std::vector<ContactGroup>& groups) {
  constexpr double kPlanted = 2.0;     // cm
  constexpr double kGoingDown = 30.0;  // cm, a third of a leg: a knee this low kneels or squats
  std::vector<float> heights;
  bool kneeling = false;
  for (std::size_t g = 0; g < frame.file.size(); ++g) {
    const double above = std::max(0.0, frame.file[g].y() - floor);
    heights.push_back(above <= kPlanted ? static_cast<float>(above) : -1.0f);
    kneeling = kneeling || (groups[g].lowers && above <= kGoingDown);
  }
  if (!kneeling) std::fill(heights.begin(), heights.end(), -1.0f);
  return heights;
}

constexpr std::string_view kMainBones[] = {
    "hips",        "spine",      "neck",          "head",      "leftupleg",    "leftleg",
    "leftfoot",    "rightupleg", "rightleg",      "rightfoot", "leftshoulder", "leftarm",
    "leftforearm", "lefthand",   "rightshoulder", "rightarm",  "rightforearm", "righthand"};
// Without these nothing recognisable plays.
constexpr std::string_view kRequiredBones[] = {"hips",        "leftupleg", "leftleg",
                                               "rightupleg",  "rightleg",  "leftarm",
                                               "leftforearm", "rightarm",  "rightforearm"};

void report_matches(RetargetedClip& out, const std::array<int, kBones>& match) {
  out.match = match;
  for (int m : match) out.matched_bones += m >= 0;
  for (std::string_view bone : kMainBones)
    if (match[core::bone_index(bone)] < 0) out.unmatched_main.emplace_back(bone);
  out.playable =
      std::none_of(std::begin(kRequiredBones), std::end(kRequiredBones),
                   [&](std::string_view bone) { return match[core::bone_index(bone)] < 0; });
}

}  // namespace

RetargetedClip retarget(const BvhClip& clip, const RetargetOptions& options) {
  RetargetedClip out;
  out.frame_time = clip.frame_time;
  if (clip.joints.empty() || clip.frame_count == 0) return out;
  Retargeter r(clip, options.fixed);
  report_matches(out, r.match);
  if (!out.playable) return out;

  FileRest rest = file_rest(clip, r.match, options.up);
  const FileAxes axes = file_axes(r.match, rest.positions, options.up ? options.up : rest.up);
  out.file_up = axes.up;
  out.file_front = axes.front;
  out.up_found = rest.how;
  out.to_stream = axes.to_stream;
  r.to_stream = out.to_stream;
  r.turns = std::move(rest.turns);
  r.file_rest = rest.positions;
  std::vector<QVector3D> file_rest = std::move(rest.positions);
  for (QVector3D& p : file_rest) p = r.to_stream.map(p);
  r.align_rest_poses();
  r.first_root = r.to_stream.map(
      file_pose(clip, clip.frame(0), r.turns).positions[static_cast<std::size_t>(r.hips_joint())]);
  const double file_leg = leg_length(r.match, file_rest);
  std::array<int, kBones> itself;
  for (std::size_t b = 0; b < kBones; ++b) itself[b] = static_cast<int>(b);
  const double stream_leg = leg_length(itself, r.rest.positions);
  r.scale = file_leg > 0 ? stream_leg / file_leg : 1.0;
  out.scale = r.scale;

  r.contacts = contact_groups(clip, r.match, file_rest, r.to_stream, r.rest, r.tips);

  out.frames.reserve(clip.frame_count);
  std::vector<FrameContacts> contacts;
  contacts.reserve(clip.frame_count);
  for (std::size_t f = 0; f < clip.frame_count; ++f) {
    Retargeter::Frame frame = r.frame(clip.frame(f));
    out.frames.push_back(frame.body);
    contacts.push_back(std::move(frame.contacts));
  }
  const std::vector<double> lifts = hip_lifts(contacts, clip.frame_time, r.contacts);
  const double floor = contact_floor(contacts, clip.frame_time);
  for (std::size_t f = 0; f < out.frames.size(); ++f) {
    out.frames[f][1] += lifts[f];
    lift_sunk_limbs(out.frames[f], r.contacts, r.offsets,
                    planted_heights(contacts[f], floor, r.contacts));
  }
  lock_planted_feet(out.frames, contacts, r.contacts, r.offsets, floor, clip.frame_time);
  return out;
}

std::string match_report(const RetargetedClip& clip) {
  std::string text =
      "matched " + std::to_string(clip.matched_bones) + " of " + std::to_string(kBones) + " bones";
  if (clip.unmatched_main.empty()) return text + "; every main bone found";
  text += "; not found:";
  for (const std::string& bone : clip.unmatched_main) text += " " + bone;
  return text;
}

std::string axes_report(const RetargetedClip& clip) {
  return axes_report(clip.file_up, clip.file_front, clip.up_found);
}

}  // namespace orvinta::sim
