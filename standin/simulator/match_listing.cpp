/*
 * Writes out which joint of a BVH clip drives which stream bone, as one text joined from three
 * parts in a fixed order: the joint tree, the bones left without a joint, and the warnings about
 * driven bones of zero length. The parts share one match array, indexed by stream bone and holding
 * a joint index, or a negative number where the bone has no joint. Each line after the first
 * brings its own leading line feed, so the text ends without one.
 */
#include "simulator/match_listing.h"

#include <QVector3D>
#include <string_view>
#include <vector>

#include "simulator/chain_ends.h"

namespace orvinta::sim {
namespace {

constexpr std::size_t kLineWidth = 78;

// The file's joints at rest, where every rotation is zero: offsets add up.
std::vector<QVector3D> rest_positions(const BvhClip& clip) {
  // Counts on each joint standing after its parent in the list, since at[parent] must be filled by
  // then. A root offset of (0, 90, 0) and a child offset of (0, 10, 0) put the child at (0, 100,
  // 0).
  std::vector<QVector3D> at;
  for (const BvhJoint& joint : clip.joints) {
    const QVector3D offset(joint.offset[0], joint.offset[1], joint.offset[2]);
    at.push_back(joint.parent < 0 ? offset : at[static_cast<std::size_t>(joint.parent)] + offset);
  }
  return at;
}

int depth_of(const BvhClip& clip, std::size_t joint) {
  int depth = 0;
  for (int j = clip.joints[joint].parent; j >= 0;
       j = clip.joints[static_cast<std::size_t>(j)].parent)
    ++depth;
  return depth;
}

std::string joint_lines(const BvhClip& clip, const std::array<int, core::kBoneCount>& match) {
  // Turns the match round, from bone to joint into joint to bone. An empty name means that no bone
  // uses the joint, and if two bones shared a joint, the later bone's name would stand.
  std::vector<std::string_view> bone_of(clip.joints.size());
  for (std::size_t b = 0; b < match.size(); ++b)
    if (match[b] >= 0) bone_of[static_cast<std::size_t>(match[b])] = core::bone_records[b].name;
  std::string text = "joints and the bones they drive:";
  for (std::size_t j = 0; j < clip.joints.size(); ++j) {
    if (clip.joints[j].end_site()) continue;
    text += "\n  " + std::string(2 * static_cast<std::size_t>(depth_of(clip, j)), ' ') +
            clip.joints[j].name + " -> " +
            (bone_of[j].empty() ? std::string("no bone") : std::string(bone_of[j]));
  }
  return text;
}

std::string resting_bones(const std::array<int, core::kBoneCount>& match) {
  std::string text = "\nbones left at rest:";
  // The leading line feed takes up no column, so the count starts at 19.
  std::size_t column = text.size() - 1;
  bool any = false;
  for (std::size_t b = 0; b < match.size(); ++b) {
    if (match[b] >= 0) continue;
    const std::string_view name = core::bone_records[b].name;
    // A name of 10 letters after column 67 ends at 78 and still fits; after column 68 it moves to
    // a new line, which starts with two spaces: one from the break, one from the name.
    if (column + name.size() + 1 > kLineWidth) {
      text += "\n ";
      column = 1;
    }
    text += " " + std::string(name);
    column += name.size() + 1;
    any = true;
  }
  return any ? text : text + " none";
}

// The nearest bone above `bone` that a joint drives, or -1.
int matched_ancestor(const std::array<int, core::kBoneCount>& match, std::size_t bone) {
  // A bone without a parent gives an index of kBoneCount or more, which ends the walk.
  for (std::size_t b = core::bone_index(core::bone_records[bone].parent); b < core::kBoneCount;
       b = core::bone_index(core::bone_records[b].parent))
    if (match[b] >= 0) return static_cast<int>(b);
  return -1;
}

std::string length_warnings(const BvhClip& clip, const std::array<int, core::kBoneCount>& match) {
  const std::vector<QVector3D> rest = rest_positions(clip);
  std::string text;
  for (std::size_t b = 0; b < match.size(); ++b) {
    const int above = matched_ancestor(match, b);
    // Undriven bones in between are passed over, so the comparison is between two joints that both
    // drive a bone.
    if (match[b] < 0 || above < 0) continue;
    const int joint = match[b], above_joint = match[static_cast<std::size_t>(above)];
    if (!same_place(rest, joint, above_joint)) continue;
    text += "\nwarning: " + std::string(core::bone_records[b].name) + " (" +
            clip.joints[static_cast<std::size_t>(joint)].name +
            ") has zero length in the file: it sits on " +
            clip.joints[static_cast<std::size_t>(above_joint)].name + " (" +
            std::string(core::bone_records[static_cast<std::size_t>(above)].name) + ")";
  }
  return text;
}

}  // namespace

std::string match_listing(const BvhClip& clip, const std::array<int, core::kBoneCount>& match) {
  return joint_lines(clip, match) + resting_bones(match) + length_warnings(clip, match);
}

}  // namespace orvinta::sim
