/*
 * Searches the file's joint tree through parent indices alone, scanning forward from the given
 * joint, so children must be stored after their parents.
 */
#include "simulator/chain_ends.h"

#include <limits>
#include <string>

#include "simulator/bone_aliases.h"

namespace orvinta::sim {

bool is_thumb(const BvhJoint& joint) {
  return normalised_joint_name(joint.name).find("thumb") != std::string::npos;
}

int chain_end(const BvhClip& clip, int joint, bool from_hand) {
  for (bool first = true;; first = false) {
    int child = -1;
    // Each step moves to a higher index, so the walk down must end.
    for (std::size_t c = static_cast<std::size_t>(joint) + 1; c < clip.joints.size() && child < 0;
         ++c)
      if (clip.joints[c].parent == joint && !(first && from_hand && is_thumb(clip.joints[c])))
        child = static_cast<int>(c);
    if (child < 0) return joint;
    joint = child;
  }
}

// Compares squared lengths: 1e-8 stands for a distance of 0.0001.
bool same_place(const std::vector<QVector3D>& rest, int a, int b) {
  return (rest[static_cast<std::size_t>(a)] - rest[static_cast<std::size_t>(b)]).lengthSquared() <
         1e-8f;
}

namespace {

// Steps from `joint` up to `wrist`, or -1 when a thumb lies on the way (or
// the wrist does not).
int steps_outside_thumbs(const BvhClip& clip, int joint, int wrist) {
  int steps = 0;
  // The root's parent, -1, is caught before it can be used as an index.
  for (int j = joint; j != wrist; j = clip.joints[static_cast<std::size_t>(j)].parent, ++steps)
    if (j < 0 || is_thumb(clip.joints[static_cast<std::size_t>(j)])) return -1;
  return steps;
}

}  // namespace

int hand_reach(const BvhClip& clip, const std::vector<QVector3D>& rest, int wrist) {
  int best = -1, best_steps = std::numeric_limits<int>::max();
  for (std::size_t j = static_cast<std::size_t>(wrist) + 1; j < clip.joints.size(); ++j) {
    const int joint = static_cast<int>(j);
    // Passes over this joint alone: beyond a finger base on the wrist, the next joint still
    // counts, at 2 steps.
    if (same_place(rest, joint, wrist)) continue;
    const int steps = steps_outside_thumbs(clip, joint, wrist);
    // The -1 of a thumb's branch fails the first test.
    if (steps > 0 && steps < best_steps) best = joint, best_steps = steps;
  }
  return best;
}

}  // namespace orvinta::sim
