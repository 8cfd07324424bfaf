// A small BVH reader of the tests' own, independent of the writer: hierarchy,
// channels, frames, and world joint positions by forward kinematics.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace orvinta::test {

struct BvhJoint {
  std::string name;
  int parent = -1;
  std::array<double, 3> offset{};
  std::vector<std::string> channels;
  std::size_t first_value = 0;  // index of its first channel in a frame line
};

struct BvhEndSite {
  int parent = -1;
  std::array<double, 3> offset{};
};

struct BvhFile {
  std::vector<BvhJoint> joints;  // in file order, End Sites left out
  std::vector<BvhEndSite> end_sites;
  std::vector<std::vector<double>> frames;
  double frame_time = 0;
};

// Throws std::runtime_error on malformed input, and on data after the last
// frame unless `extra_data_allowed` (some exporters write a frame more).
BvhFile read_bvh(const std::string& text, bool extra_data_allowed = false);

using Mat3 = std::array<std::array<double, 3>, 3>;

// Every joint of frame `f` in the world: rotations compose in channel order
// (the first listed is outermost), positions stand in for the OFFSET.
struct BvhPose {
  std::vector<Mat3> rotations;
  std::vector<std::array<double, 3>> positions;
};
BvhPose bvh_pose(const BvhFile& file, std::size_t f);

// Where a point fixed in joint `j`'s own frame (`local`) lies in the pose.
std::array<double, 3> bvh_point(const BvhPose& pose, std::size_t j,
                                const std::array<double, 3>& local);

// The joints' world positions in frame `f` (bvh_pose's positions).
std::vector<std::array<double, 3>> bvh_world_positions(const BvhFile& file, std::size_t f);

// World positions of the End Sites in frame `f`, in the order of file.end_sites.
std::vector<std::array<double, 3>> bvh_end_site_positions(const BvhFile& file, std::size_t f);

}  // namespace orvinta::test
