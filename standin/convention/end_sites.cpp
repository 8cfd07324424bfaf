#include "end_sites.h"

namespace orvinta::standin {
namespace {

// Toes reach this share of the leg's length ahead of the ankle (about a
// quarter of an adult foot lies behind the ankle).
constexpr float kToeReachPerLeg = 0.2f;
// The top of the head lies this share of the head joint's height above it.
constexpr float kHeadTopPerHeight = 0.1f;
constexpr float kFingerTipShare = 0.8f;  // of the last bone's length

bool has_children(const RestPose& pose, std::size_t b) {
  for (std::size_t c = b + 1; c < pose.parents.size(); ++c)
    if (pose.parents[c] == static_cast<int>(b)) return true;
  return false;
}

// Hip to knee to ankle, or what of it the skeleton has.
float leg_length(const RestPose& pose, std::size_t foot) {
  float length = 0;
  int joint = static_cast<int>(foot);
  for (int step = 0; step < 2 && pose.parents[joint] >= 0; ++step) {
    const int parent = pose.parents[joint];
    length += (pose.positions[joint] - pose.positions[parent]).length();
    joint = parent;
  }
  return length;
}

QVector3D world_tip(const RestPose& pose, std::size_t b, const QVector3D& up,
                    const QVector3D& front) {
  const QVector3D at = pose.positions[b];
  const std::string& name = pose.names[b];
  const float height = QVector3D::dotProduct(at, up);
  if (name.find("foot") != std::string::npos)
    return -height * up + kToeReachPerLeg * leg_length(pose, b) * front;
  if (name.find("head") != std::string::npos) return kHeadTopPerHeight * height * up;
  const int parent = pose.parents[b];
  return parent < 0 ? QVector3D() : kFingerTipShare * (at - pose.positions[parent]);
}

}  // namespace

std::vector<QVector3D> end_site_offsets(const RestPose& pose, const QVector3D& up,
                                        const QVector3D& front) {
  std::vector<QVector3D> offsets(pose.names.size());
  for (std::size_t b = 0; b < offsets.size(); ++b) {
    if (has_children(pose, b)) continue;
    offsets[b] = pose.rotations[b].inverted().rotatedVector(world_tip(pose, b, up, front));
  }
  return offsets;
}

}  // namespace orvinta::standin
