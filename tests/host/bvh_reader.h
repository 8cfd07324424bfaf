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

struct BvhFile {
  std::vector<BvhJoint> joints;  // in file order, End Sites left out
  std::vector<std::vector<double>> frames;
  double frame_time = 0;
};

// Throws std::runtime_error on malformed input.
BvhFile read_bvh(const std::string& text);

// World positions of every joint in frame `f`; rotations compose in channel
// order (the first listed is outermost), positions add to the OFFSET.
std::vector<std::array<double, 3>> bvh_world_positions(const BvhFile& file, std::size_t f);

}  // namespace orvinta::test
