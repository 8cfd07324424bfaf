/*
 * Pairs the parts of both bodies that can touch the floor, and from each part's lowest point in a
 * pose finds the floor of a take and how far to raise the hips in each frame. contact_groups needs
 * only the rest poses; lowest_point measures one group in one pose; hip_lifts works on the
 * measured frames. FrameContacts and the groups are tied by index alone, so both must keep the
 * order contact_groups gives. Heights are y in the stream's axes, with the stream's floor at 0.
 */
#include "simulator/floor_contacts.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace orvinta::sim {
namespace {

const QVector3D kFloorNormal(0, 1, 0);

bool stream_bone_below(const standin::RestPose& rest, std::size_t bone, std::size_t ancestor) {
  // Starts at the parent, so a bone is not below itself; a negative parent ends the climb at the
  // root.
  for (int b = rest.parents[bone]; b >= 0; b = rest.parents[static_cast<std::size_t>(b)])
    if (static_cast<std::size_t>(b) == ancestor) return true;
  return false;
}

bool is_leaf(const std::vector<QVector3D>& tips, std::size_t bone) {
  return tips[bone].lengthSquared() > 0.0f;
}

// The bone and, for a leaf, its end site.
void add_stream_bone(ContactGroup& group, const std::vector<QVector3D>& tips, std::size_t bone) {
  group.stream.push_back({static_cast<int>(bone), {}});
  if (is_leaf(tips, bone)) group.stream.push_back({static_cast<int>(bone), tips[bone]});
}

void add_file_subtree(ContactGroup& group, const BvhClip& clip, int joint) {
  group.file.push_back({joint, {}});
  // The scan starts just after the joint, so it counts on the clip listing joints after their
  // parents.
  for (std::size_t j = static_cast<std::size_t>(joint) + 1; j < clip.joints.size(); ++j)
    if (is_below(clip, j, joint)) group.file.push_back({static_cast<int>(j), {}});
}

// Each foot: toe tips and sole. At rest a sole lies level with the lowest
// toe point; a file's rest rotations are all zero, so that offset under the
// ankle is the foot joint's own.
std::vector<ContactGroup> feet(const BvhClip& clip, const std::array<int, core::kBoneCount>& match,
                               const std::vector<QVector3D>& file_rest,
                               const standin::AxisMap& to_stream, const standin::RestPose& rest,
                               const std::vector<QVector3D>& tips) {
  std::vector<ContactGroup> groups;
  for (std::string_view side : {"left", "right"}) {
    const std::size_t b = core::bone_index(std::string(side) + "foot");
    const int ankle = match[b];
    if (ankle < 0) continue;
    ContactGroup& group = groups.emplace_back();
    group.bone = static_cast<int>(b);
    group.bends = true;
    const std::size_t first = group.file.size();
    add_file_subtree(group, clip, ankle);
    // The search starts from the ankle itself, so the depth cannot be negative. An ankle at 8 over
    // a toe at 1 gives a sole point 7 under the ankle, turned back into the file's axes.
    float lowest = file_rest[static_cast<std::size_t>(ankle)].y();
    for (std::size_t p = first; p < group.file.size(); ++p)
      lowest = std::min(lowest, file_rest[static_cast<std::size_t>(group.file[p].joint)].y());
    const float depth = file_rest[static_cast<std::size_t>(ankle)].y() - lowest;
    group.file.push_back({ankle, to_stream.unmap(QVector3D(0, -depth, 0))});
    // Straight down from the ankle to height 0 in the rest pose, then turned into the foot's own
    // frame so that it follows the foot in other poses.
    const QVector3D heel = rest.rotations[b].inverted().rotatedVector(
        -QVector3D::dotProduct(rest.positions[b], kFloorNormal) * kFloorNormal);
    group.stream.push_back({static_cast<int>(b), tips[b]});
    group.stream.push_back({static_cast<int>(b), heel});
  }
  return groups;
}

// A hand: the wrist with every joint below it, in both skeletons.
ContactGroup hand(const BvhClip& clip, int wrist, const standin::RestPose& rest,
                  const std::vector<QVector3D>& tips, std::size_t bone) {
  ContactGroup group;
  add_file_subtree(group, clip, wrist);
  add_stream_bone(group, tips, bone);
  // Needs parents to come before their children in the bone table.
  for (std::size_t d = bone + 1; d < core::kBoneCount; ++d)
    if (stream_bone_below(rest, d, bone)) add_stream_bone(group, tips, d);
  return group;
}

bool below_a_hand(const standin::RestPose& rest, std::size_t bone) {
  for (int b = rest.parents[bone]; b >= 0; b = rest.parents[static_cast<std::size_t>(b)])
    if (rest.names[static_cast<std::size_t>(b)].ends_with("hand")) return true;
  return false;
}

}  // namespace

std::vector<ContactGroup> contact_groups(const BvhClip& clip,
                                         const std::array<int, core::kBoneCount>& match,
                                         const std::vector<QVector3D>& file_rest,
                                         const standin::AxisMap& to_stream,
                                         const standin::RestPose& stream_rest,
                                         const std::vector<QVector3D>& stream_tips) {
  // The feet go in first, whatever their place in the bone table: lowest_group keeps the earlier
  // group on a tie, so a foot wins over a knee at the same height.
  std::vector<ContactGroup> groups =
      feet(clip, match, file_rest, to_stream, stream_rest, stream_tips);
  for (std::size_t b = 0; b < core::kBoneCount; ++b) {
    const std::string_view name = core::bone_records[b].name;
    if (match[b] < 0 || name.ends_with("foot") || below_a_hand(stream_rest, b)) continue;
    if (name.ends_with("hand")) {
      groups.push_back(hand(clip, match[b], stream_rest, stream_tips, b));
      groups.back().bone = static_cast<int>(b);
      groups.back().bends = true;
      continue;
    }
    // Another joint: a knee, an elbow, the hips; a leaf (the head) with its top.
    ContactGroup group;
    group.bone = static_cast<int>(b);
    // The second test is needed because "leftupleg" ends with "leg" too, and its joint is not the
    // knee.
    group.lowers = name == "hips" || (name.ends_with("leg") && !name.ends_with("upleg"));
    add_stream_bone(group, stream_tips, b);
    if (is_leaf(stream_tips, b))
      add_file_subtree(group, clip, match[b]);
    else
      group.file.push_back({match[b], {}});
    groups.push_back(std::move(group));
  }
  return groups;
}

QVector3D lowest_point(const std::vector<ContactPoint>& points,
                       const std::vector<QVector3D>& positions,
                       const std::vector<QQuaternion>& rotations, const standin::AxisMap& axes) {
  // Heights are compared after mapping, since the file's up axis need not be y. An empty list
  // gives back this start value, with its height of 1e30.
  QVector3D lowest(0, 1e30f, 0);
  for (const ContactPoint& point : points) {
    const auto j = static_cast<std::size_t>(point.joint);
    const QVector3D p = axes.map(positions[j] + rotations[j].rotatedVector(point.local));
    if (p.y() < lowest.y()) lowest = p;
  }
  return lowest;
}

double floor_height(const std::vector<QVector3D>& lowest, double frame_time) {
  constexpr double kStillSpeed = 10.0;  // cm/s across the floor
  constexpr double kRestBand = 3.0;     // cm above the lowest rests
  std::vector<double> rests;
  // At 0.01 s a frame, a still point moves less than 0.1 cm. When the lowest point passes from one
  // foot to the other, the distance between them counts as a step, so such a frame is seldom taken
  // for rest.
  for (std::size_t f = 1; f < lowest.size(); ++f) {
    const QVector3D step = lowest[f] - lowest[f - 1];
    if (std::hypot(step.x(), step.z()) < kStillSpeed * frame_time) rests.push_back(lowest[f].y());
  }
  // With no still frame, or just one frame in all, every height counts.
  if (rests.empty())
    for (const QVector3D& p : lowest) rests.push_back(p.y());
  if (rests.empty()) return 0.0;
  std::sort(rests.begin(), rests.end());
  // Passing over the lowest tenth drops dips, and the band drops rests on higher ground. Ten rests
  // of -4, 0, 0.5, 1, 1.5, 2 and four times 20 give a low of 0 and a band from 0 to 2, whose
  // middle, 1, is the floor. The band holds at least low itself, so there is a value to return.
  const double low = rests[rests.size() / 10];
  const auto band_end = std::upper_bound(rests.begin(), rests.end(), low + kRestBand);
  const auto band_begin = rests.begin() + static_cast<std::ptrdiff_t>(rests.size() / 10);
  return *(band_begin + (band_end - band_begin) / 2);
}

namespace {

std::size_t lowest_group(const std::vector<QVector3D>& points) {
  std::size_t low = 0;
  for (std::size_t g = 1; g < points.size(); ++g)
    if (points[g].y() < points[low].y()) low = g;
  return low;
}

bool is_foot(const ContactGroup& group) {
  return group.bone >= 0 &&
         core::bone_records[static_cast<std::size_t>(group.bone)].name.ends_with("foot");
}

// The stream's height of the group that carries the body in the file; the
// feet count as one, as the stream's other foot may stand lower than the
// file's lowest (its ankles stand at other heights over their soles).
double carrier_height(const FrameContacts& frame, std::size_t carrier,
                      const std::vector<ContactGroup>& groups) {
  double low = frame.stream[carrier].y();
  if (groups.empty() || !is_foot(groups[carrier])) return low;
  for (std::size_t g = 0; g < groups.size(); ++g)
    if (is_foot(groups[g])) low = std::min(low, static_cast<double>(frame.stream[g].y()));
  return low;
}

// The lift that brings down the knee or hips resting on the file's floor
// that floats highest over its height there, no lower than keeps the groups
// that cannot bend on the floor.
double lowered_to_planted(const FrameContacts& frame, double floor, double lift,
                          const std::vector<ContactGroup>& groups) {
  constexpr double kPlanted = 2.0;  // cm above the floor
  double excess = 0;
  // With a lift of 4, a knee at 1 in the stream and 0.5 over the file's floor floats 4.5 too high,
  // so the lift sought is -0.5.
  for (std::size_t g = 0; g < frame.file.size(); ++g) {
    const double file_height = std::max(0.0, static_cast<double>(frame.file[g].y()) - floor);
    if (groups[g].lowers && file_height <= kPlanted)
      excess = std::max(excess, frame.stream[g].y() + lift - file_height);
  }
  if (excess <= 0) return lift;
  // Each group that cannot bend sets a bound: an elbow at -2 needs a lift of at least 2. If all
  // groups bend, there is no bound.
  double lowest_allowed = -1e30;
  for (std::size_t g = 0; g < frame.stream.size(); ++g)
    if (!groups[g].bends)
      lowest_allowed = std::max(lowest_allowed, -static_cast<double>(frame.stream[g].y()));
  return std::min(lift, std::max(lift - excess, lowest_allowed));
}

}  // namespace

double contact_floor(const std::vector<FrameContacts>& frames, double frame_time) {
  std::vector<QVector3D> lowest;
  for (const FrameContacts& frame : frames)
    if (!frame.file.empty()) lowest.push_back(frame.file[lowest_group(frame.file)]);
  return floor_height(lowest, frame_time);
}

std::vector<double> hip_lifts(const std::vector<FrameContacts>& frames, double frame_time,
                              const std::vector<ContactGroup>& groups) {
  const double floor = contact_floor(frames, frame_time);
  std::vector<double> lifts(frames.size(), 0.0);
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const FrameContacts& frame = frames[f];
    if (frame.file.empty()) continue;
    const std::size_t carrier = lowest_group(frame.file);
    const double above = std::max(0.0, static_cast<double>(frame.file[carrier].y()) - floor);
    // A carrier 3 above the file's floor and at -8 in the stream gives a lift of 11; another group
    // at -12 then raises it to 12. Lowering comes last, because the raise covers every group and
    // would undo it for feet and hands.
    lifts[f] = above - carrier_height(frame, carrier, groups);
    for (const QVector3D& point : frame.stream)
      lifts[f] = std::max(lifts[f], -static_cast<double>(point.y()));
    if (!groups.empty()) lifts[f] = lowered_to_planted(frame, floor, lifts[f], groups);
  }
  return lifts;
}

}  // namespace orvinta::sim
