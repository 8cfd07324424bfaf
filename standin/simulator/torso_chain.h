// The stream's spine has four joints between the hips and the neck; many
// files have fewer. The bones a file has no joint for, below a matched spine
// bone, bend between the matched bones below and above them, a share each,
// and then turn together so that the chain from the hips to the neck points
// where the file's does:
// the matched bones keep their own directions, and the bend the file makes
// at fewer joints is spread over the stream's.
#pragma once

#include <QQuaternion>
#include <QVector3D>
#include <array>
#include <vector>

#include "core/skeleton_tables.h"

namespace orvinta::sim {

// `world`: every bone's world rotation, unmatched spine bones turned as
// their parents; `offsets`: each bone's T-pose offset in its parent;
// `file_chain`: the file's hips to neck, in the stream's axes. Returns which
// bones it turned (their angles are no longer the T-pose's).
std::array<bool, core::kBoneCount> bend_torso(
    const std::array<int, core::kBoneCount>& match,
    const std::array<QVector3D, core::kBoneCount>& offsets, const QVector3D& file_chain,
    std::vector<QQuaternion>& world);

}  // namespace orvinta::sim
