/*
 * Turns a parsed BVH file into points the tests can measure, and lists of measurements into a few
 * numbers. Building a Posed indexes joints and End Sites by name and sums the rest offsets; at()
 * then fills the pose and tips of one frame, which the lookups read, so it has to be called before
 * them. The file is held by reference and must outlive the Posed. take_of and recorded go the
 * other way: body frames become a take, then BVH text, then a parsed file.
 */
#include "capture_pose.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "bvh_writer.h"
#include "take_fixture.h"

namespace orvinta::test {

Vec minus(const Vec& a, const Vec& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double dot(const Vec& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double degrees_between(const Vec& a, const Vec& b) {
  const double c = dot(a, b) / std::sqrt(dot(a, a) * dot(b, b));
  // Rounding can carry the cosine of parallel vectors just past 1, where acos gives NaN.
  return std::acos(std::clamp(c, -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string sided(std::string pattern, bool left) {
  const std::pair<const char*, const char*> words[] = {{"{s}", left ? "left" : "right"},
                                                       {"{S}", left ? "Left" : "Right"},
                                                       {"{C}", left ? "L" : "R"}};
  // Only the first occurrence of each key is replaced; 3 is the length of a key.
  for (const auto& [key, word] : words)
    if (const auto at = pattern.find(key); at != std::string::npos) pattern.replace(at, 3, word);
  return pattern;
}

namespace {

// Climbs from the joint to the root, whose negative parent ends the loop; a joint counts as below
// itself.
bool is_below(const BvhFile& file, int joint, std::size_t ancestor) {
  for (; joint >= 0; joint = file.joints[static_cast<std::size_t>(joint)].parent)
    if (static_cast<std::size_t>(joint) == ancestor) return true;
  return false;
}

}  // namespace

Posed::Posed(const BvhFile& f) : file(f) {
  for (std::size_t j = 0; j < file.joints.size(); ++j) {
    joints[file.joints[j].name] = j;
    const auto& o = file.joints[j].offset;
    const int parent = file.joints[j].parent;
    // rest[parent] has to exist already, so parents must come before their children in the file. A
    // child at {0, 5, 0} under a root at {0, 90, 0} rests at {0, 95, 0}.
    rest.push_back(
        parent < 0 ? o
                   : Vec{rest[parent][0] + o[0], rest[parent][1] + o[1], rest[parent][2] + o[2]});
  }
  for (std::size_t e = 0; e < file.end_sites.size(); ++e)
    end_sites[file.joints[static_cast<std::size_t>(file.end_sites[e].parent)].name] = e;
}

void Posed::at(std::size_t frame) {
  pose = bvh_pose(file, frame);
  // tips keeps the order of file.end_sites, so one index serves both.
  tips.clear();
  for (const BvhEndSite& site : file.end_sites)
    tips.push_back(bvh_point(pose, static_cast<std::size_t>(site.parent), site.offset));
}

Vec Posed::operator[](const std::string& name) const {
  const std::string base = name.substr(0, name.size() - 1);
  if (name.ends_with('>')) return tips.at(end_sites.at(base));
  if (!name.ends_with('<')) return pose.positions.at(joints.at(name));
  const std::size_t j = joints.at(base);
  double lowest = rest[j][1];
  for (std::size_t c = j + 1; c < file.joints.size(); ++c)
    if (is_below(file, static_cast<int>(c), j)) lowest = std::min(lowest, rest[c][1]);
  for (const BvhEndSite& site : file.end_sites)
    if (is_below(file, site.parent, j))
      lowest = std::min(lowest, rest[static_cast<std::size_t>(site.parent)][1] + site.offset[1]);
  // With the joint at rest height 8 and the lowest point below it at 1, the offset is {0, -7, 0};
  // a joint with nothing lower gives its own position.
  return bvh_point(pose, j, {0, lowest - rest[j][1], 0});
}

std::vector<Vec> Posed::below(const std::string& name) const {
  const std::size_t j = joints.at(name);
  std::vector<Vec> out;
  for (std::size_t c = j; c < file.joints.size(); ++c)
    if (is_below(file, static_cast<int>(c), j)) out.push_back(pose.positions[c]);
  for (std::size_t e = 0; e < file.end_sites.size(); ++e)
    if (is_below(file, file.end_sites[e].parent, j)) out.push_back(tips[e]);
  return out;
}

Stats stats_of(std::vector<double> values) {
  Stats s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  for (double e : values) s.mean += e;
  s.mean /= static_cast<double>(values.size());
  // The index is rounded down: for 20 values 0.95 * 19 is 18.05, so the second largest is taken.
  s.p95 = values[static_cast<std::size_t>(0.95 * static_cast<double>(values.size() - 1))];
  s.max = values.back();
  return s;
}

double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  // share has to lie between 0 and 1 to stay inside the list.
  return values.empty()
             ? 0
             : values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

standin::Take take_of(const std::vector<BodyFrame>& frames, double frame_time) {
  standin::Take take;
  take.bones = capture_bones();
  take.t_pose = capture_t_pose();
  for (std::size_t f = 0; f < frames.size(); ++f)
    take.body.push_back(
        {static_cast<double>(f) * frame_time, {frames[f].begin(), frames[f].end()}});
  return take;
}

BvhFile recorded(const standin::Take& take) {
  std::ostringstream out;
  standin::logic::write_bvh(out, take);
  return read_bvh(out.str());
}

}  // namespace orvinta::test
