// A motion clip read from a BVH file: the joint tree with its rest offsets and
// channels, and the motion as one row of channel values per frame.
#pragma once

#include <QQuaternion>
#include <QVector3D>
#include <array>
#include <span>
#include <string>
#include <vector>

namespace orvinta::sim {

enum class BvhChannel { XPosition, YPosition, ZPosition, XRotation, YRotation, ZRotation };

struct BvhJoint {
  std::string name;  // empty for an end site
  int parent = -1;
  std::array<double, 3> offset{};
  std::vector<BvhChannel> channels;
  std::size_t first_channel = 0;  // column of its first channel in a motion row
  bool end_site() const { return name.empty(); }
};

struct BvhClip {
  std::vector<BvhJoint> joints;  // parents before children; joint 0 is the root
  std::size_t channel_count = 0;
  std::size_t frame_count = 0;
  double frame_time = 0.0;     // seconds
  std::vector<double> motion;  // frame_count rows of channel_count values
  std::string warning;         // what was forgiven while reading, if anything

  std::span<const double> frame(std::size_t f) const {
    return std::span<const double>(motion).subspan(f * channel_count, channel_count);
  }
};

// Local rotation of a joint in one frame: the channels' rotations composed in
// the order the file lists them (the first listed is the outermost).
QQuaternion joint_rotation(const BvhJoint& joint, std::span<const double> row);

// Whether `ancestor` lies above `joint` in the tree (a joint is not its own).
bool is_below(const BvhClip& clip, std::size_t joint, int ancestor);

// The joint's translation channels, or its offset when it has none.
QVector3D joint_translation(const BvhJoint& joint, std::span<const double> row);

}  // namespace orvinta::sim
