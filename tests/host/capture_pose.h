// Source captures and the takes made from them, posed by the tests' own BVH
// reader: joints by name, End Sites and heels beside them, and the vector
// helpers the comparisons need.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "bvh_reader.h"
#include "core/skeleton_tables.h"
#include "device_models.h"

namespace orvinta::test {

using Vec = std::array<double, 3>;

Vec minus(const Vec& a, const Vec& b);
double dot(const Vec& a, const Vec& b);
Vec cross(const Vec& a, const Vec& b);
double degrees_between(const Vec& a, const Vec& b);

std::string read_text(const std::string& path);

// "{s}" becomes "left" or "right", "{S}" "Left" or "Right", "{C}" "L" or "R".
std::string sided(std::string pattern, bool left);

// One frame of a file at a time: "name" for a joint, "name>" for the End
// Site under it, "name<" for its heel (the point its rest pose puts level
// with the lowest point below it, straight under the joint).
struct Posed {
  const BvhFile& file;
  std::map<std::string, std::size_t> joints, end_sites;
  std::vector<Vec> rest;
  BvhPose pose;
  std::vector<Vec> tips;

  explicit Posed(const BvhFile& f);
  void at(std::size_t frame);
  Vec operator[](const std::string& name) const;
  // The joint and every joint and End Site below it.
  std::vector<Vec> below(const std::string& name) const;
};

struct Stats {
  double mean = 0, p95 = 0, max = 0;
};
Stats stats_of(std::vector<double> values);
double percentile(std::vector<double> values, double share);

// Body frames as a take of the capture skeleton, and that take as its BVH
// file reads back.
using BodyFrame = std::array<double, core::kBodyValueCount>;
standin::Take take_of(const std::vector<BodyFrame>& frames, double frame_time);
BvhFile recorded(const standin::Take& take);

}  // namespace orvinta::test
