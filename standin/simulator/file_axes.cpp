/*
 * Works out how a BVH skeleton stands from joint positions alone. Rough up and left vectors are
 * summed from whichever matched joints exist, then snapped to the nearest signed axes, from which
 * the facing and the map into the stream's axes follow. The hips, match[0], must be matched, since
 * they index the positions unchecked.
 */
#include "simulator/file_axes.h"

namespace orvinta::sim {

// From the hips up the chain to the head, or, in a skeleton without one, from
// the feet to the hips.
QVector3D body_up_direction(const std::array<int, core::kBoneCount>& match,
                            const std::vector<QVector3D>& file_rest) {
  const QVector3D hips = file_rest[static_cast<std::size_t>(match[0])];
  for (std::string_view top : {"head", "neck", "spine3", "spine2", "spine1", "spine"}) {
    const int joint = match[core::bone_index(top)];
    if (joint < 0) continue;
    const QVector3D up = file_rest[static_cast<std::size_t>(joint)] - hips;
    // A joint lying on the hips gives no direction, so the next one down the chain is tried.
    if (up.lengthSquared() > 1e-8f) return up;
  }
  QVector3D down;
  for (std::string_view foot : {"leftfoot", "rightfoot", "leftleg", "rightleg"})
    if (const int joint = match[core::bone_index(foot)]; joint >= 0)
      down += file_rest[static_cast<std::size_t>(joint)] - hips;
  // Summing both legs cancels their sideways spread: feet at (1,-9,0) and (-1,-9,0) from the hips
  // give up (0,18,0). With no leg matched the result is zero.
  return -down;
}

// From the right side to the left, by the legs and arms the file has.
QVector3D body_left_direction(const std::array<int, core::kBoneCount>& match,
                              const std::vector<QVector3D>& file_rest) {
  QVector3D left;
  for (std::string_view limb : {"upleg", "arm", "shoulder"}) {
    const int l = match[core::bone_index("left" + std::string(limb))];
    const int r = match[core::bone_index("right" + std::string(limb))];
    if (l >= 0 && r >= 0)
      left += file_rest[static_cast<std::size_t>(l)] - file_rest[static_cast<std::size_t>(r)];
  }
  return left;
}

FileAxes file_axes(const std::array<int, core::kBoneCount>& match,
                   const std::vector<QVector3D>& file_rest, std::optional<standin::SignedAxis> up) {
  FileAxes axes;
  // value_or evaluates its argument even when `up` is given, so the hips are needed in either
  // case.
  axes.up = up.value_or(standin::nearest_axis(body_up_direction(match, file_rest)));
  // The up axis is passed along to be left out, as left and up must lie on different axes.
  const standin::SignedAxis left =
      standin::nearest_axis(body_left_direction(match, file_rest), axes.up.axis);
  const standin::AxisMap upright = standin::upright_file_axes(axes.up, left);
  axes.front = {upright.axis[2], upright.sign[2]};
  axes.to_stream = upright.then(standin::stream_file_mirror());
  return axes;
}

std::string axes_report(standin::SignedAxis up, standin::SignedAxis front, const std::string& how) {
  const bool upright = up == standin::SignedAxis{1, 1} && front == standin::SignedAxis{2, 1};
  return "up " + standin::name_of(up) + ", facing " + standin::name_of(front) + " (" + how + ")" +
         (upright ? "" : ": turned to y up, facing +z");
}

}  // namespace orvinta::sim
