// Which way a BVH file stands: its up axis from the rest pose (the chain from
// the hips to the head) and its facing from its right and left sides, and the
// map that stands it upright in the stream's axes.
#pragma once

#include <QVector3D>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "coordinate_basis.h"
#include "core/skeleton_tables.h"

namespace orvinta::sim {

struct FileAxes {
  standin::SignedAxis up, front;
  standin::AxisMap to_stream;  // the file's axes into the stream's
};

// `match`: the file joint of each stream bone (-1 for none); `file_rest`: the
// file's joints at rest in its own axes; `up`, when given, is taken as it stands.
FileAxes file_axes(const std::array<int, core::kBoneCount>& match,
                   const std::vector<QVector3D>& file_rest, std::optional<standin::SignedAxis> up);

// Where a skeleton's head lies from its hips (or its hips from its feet, in
// one without a head), and where its left side lies from its right, in one
// pose (`at`: the file's joints).
QVector3D body_up_direction(const std::array<int, core::kBoneCount>& match,
                            const std::vector<QVector3D>& at);
QVector3D body_left_direction(const std::array<int, core::kBoneCount>& match,
                              const std::vector<QVector3D>& at);

// How the up axis was found: `how` is "read from the rest pose" and the like.
// "up +z, facing -y (read from the rest pose): turned to y up, facing +z".
std::string axes_report(standin::SignedAxis up, standin::SignedAxis front, const std::string& how);

}  // namespace orvinta::sim
