#include "simulator/torso_chain.h"

#include <cmath>
#include <string_view>

namespace orvinta::sim {
namespace {

// The chain from the hips to the neck; each bone carries the segment to the next.
std::array<std::size_t, 6> chain_bones() {
  std::array<std::size_t, 6> bones{};
  std::size_t i = 0;
  for (std::string_view name : {"hips", "spine", "spine1", "spine2", "spine3", "neck"})
    bones[i++] = core::bone_index(name);
  return bones;
}

}  // namespace

std::array<bool, core::kBoneCount> bend_torso(
    const std::array<int, core::kBoneCount>& match,
    const std::array<QVector3D, core::kBoneCount>& offsets, const QVector3D& file_chain,
    std::vector<QQuaternion>& world) {
  std::array<bool, core::kBoneCount> turned{};
  const std::array<std::size_t, 6> chain = chain_bones();
  constexpr std::size_t kNeck = 5;
  if (match[chain[0]] < 0 || match[chain[kNeck]] < 0 || file_chain.lengthSquared() < 1e-8f)
    return turned;

  // Each run of unmatched bones bends from the matched bone below it to the one above.
  for (std::size_t i = 1; i < kNeck; ++i) {
    if (match[chain[i]] >= 0) continue;
    std::size_t above = i;
    while (above < kNeck && match[chain[above]] < 0) ++above;
    if (above == kNeck) break;  // nothing matched above but the neck, which turns on its own
    const QQuaternion& low = world[chain[i - 1]];
    const QQuaternion& high = world[chain[above]];
    const std::size_t steps = above - (i - 1);
    for (std::size_t k = i; k < above; ++k) {
      world[chain[k]] =
          QQuaternion::slerp(low, high, static_cast<float>(k - (i - 1)) / steps).normalized();
      turned[chain[k]] = true;
    }
    i = above;
  }

  // The segments of the bones bent so turn together; the others stay (above
  // the last matched spine bone the chain carries on straight to the neck).
  QVector3D fixed, free;
  for (std::size_t i = 0; i < kNeck; ++i) {
    const QVector3D segment = world[chain[i]].rotatedVector(offsets[chain[i + 1]]);
    (turned[chain[i]] ? free : fixed) += segment;
  }
  if (free.lengthSquared() < 1e-8f) return turned;
  // Where along the file's direction the free part, turned, can end the chain.
  const QVector3D along = file_chain.normalized();
  const float reach = QVector3D::dotProduct(along, fixed);
  const float square = reach * reach - fixed.lengthSquared() + free.lengthSquared();
  const float length = reach + std::sqrt(std::max(0.0f, square));
  const QVector3D wanted = along * length - fixed;
  if (wanted.lengthSquared() < 1e-8f) return turned;
  const QQuaternion bend = QQuaternion::rotationTo(free.normalized(), wanted.normalized());
  for (std::size_t i = 1; i < kNeck; ++i)
    if (turned[chain[i]]) world[chain[i]] = (bend * world[chain[i]]).normalized();
  return turned;
}

}  // namespace orvinta::sim
