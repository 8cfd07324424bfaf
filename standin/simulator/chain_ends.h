// Where a file's chains of joints lead: to the tip a bone is aimed at, and,
// for a hand, to the joints that show where it points. A hand's joints often
// sit on the wrist itself (CMU's finger base and thumb joints, offset zero),
// and its thumb points aside: neither says which way the hand points.
#pragma once

#include <QVector3D>
#include <vector>

#include "simulator/bvh_clip.h"

namespace orvinta::sim {

bool is_thumb(const BvhJoint& joint);

// Follows first children to the end of the file's chain (a tip or End Site);
// from a hand, past its thumbs: a hand whose only child is a thumb ends there.
int chain_end(const BvhClip& clip, int joint, bool from_hand);

// The joint nearest the wrist, in steps down the tree, of those below it that
// lie elsewhere at rest (`rest`: the file's rest positions), thumbs and the
// joints below them left out; the first in the file among equals. -1 when
// every joint of the hand sits on the wrist.
int hand_reach(const BvhClip& clip, const std::vector<QVector3D>& rest, int wrist);

// Whether two joints lie in one place at rest.
bool same_place(const std::vector<QVector3D>& rest, int a, int b);

}  // namespace orvinta::sim
