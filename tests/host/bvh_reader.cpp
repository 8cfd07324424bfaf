/*
 * Parses BVH text into joints, End Sites and frames, then poses a frame by forward kinematics. The
 * hierarchy is read word by word with a stack of open joints, which gives each joint its parent
 * and the place of its channels in a frame line. Each frame is then a flat row of numbers whose
 * length is the sum of all channel counts. Posing relies on the file order: a parent is stored
 * before its children, so one forward pass is enough. Structural errors are thrown as exceptions.
 */
#include "bvh_reader.h"

#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace orvinta::test {
namespace {

// In a product a * b, b acts first on a column vector. The result starts at zero because the loop
// adds into it.
Mat3 multiply(const Mat3& a, const Mat3& b) {
  Mat3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// Right-handed rotation about one axis: 90 degrees about Y turns +z into +x. Any letter other than
// X or Y is taken as Z.
Mat3 axis_rotation(char axis, double degrees) {
  const double r = degrees * std::numbers::pi / 180.0, c = std::cos(r), s = std::sin(r);
  switch (axis) {
    case 'X':
      return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
    case 'Y':
      return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
    default:
      return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
  }
}

std::array<double, 3> apply(const Mat3& m, const std::array<double, 3>& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
          m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Throws at the end of the text, so the loops that wait for a closing word cannot run forever.
std::string expect_word(std::istream& in) {
  std::string word;
  if (!(in >> word)) throw std::runtime_error("BVH ends early");
  return word;
}

// Consumes everything up to and including "MOTION". `values` grows by each joint's channel count
// and ends as the length of a frame.
void read_hierarchy(std::istream& in, BvhFile& file, std::size_t& values) {
  std::vector<int> stack;  // open joints; -2 marks an End Site
  for (std::string word = expect_word(in); word != "MOTION"; word = expect_word(in)) {
    if (word == "ROOT" || word == "JOINT") {
      BvhJoint joint;
      joint.name = expect_word(in);
      // The joint still open on top of the stack is the parent; an empty stack means a root,
      // marked -1.
      joint.parent = stack.empty() ? -1 : stack.back();
      file.joints.push_back(joint);
      stack.push_back(static_cast<int>(file.joints.size()) - 1);
    } else if (word == "End") {
      expect_word(in);  // "Site"
      if (stack.empty()) throw std::runtime_error("End Site outside a joint");
      // The parent must be taken before -2 covers it on the stack. The offset is filled in when
      // the OFFSET line finds that negative top.
      file.end_sites.push_back({stack.back(), {}});
      stack.push_back(-2);
    } else if (word == "OFFSET") {
      std::array<double, 3> v{};
      in >> v[0] >> v[1] >> v[2];
      if (stack.empty()) throw std::runtime_error("OFFSET outside a joint");
      if (stack.back() >= 0)
        file.joints[stack.back()].offset = v;
      else
        file.end_sites.back().offset = v;
    } else if (word == "CHANNELS") {
      int count = 0;
      in >> count;
      // With no open joint, or inside an End Site, the index wraps to a huge value and at()
      // throws.
      BvhJoint& joint = file.joints.at(stack.at(stack.size() - 1));
      // Channels are numbered in file order: after a root with 6, the next joint starts at 6, and
      // after its 3 the one following starts at 9.
      joint.first_value = values;
      for (int i = 0; i < count; ++i) joint.channels.push_back(expect_word(in));
      values += count;
    } else if (word == "}") {
      if (stack.empty()) throw std::runtime_error("unbalanced braces");
      // Opening happens at the joint's keyword, so "{" needs no action and each "}" closes exactly
      // one joint or End Site.
      stack.pop_back();
    } else if (word != "{" && word != "HIERARCHY") {
      throw std::runtime_error("unexpected '" + word + "'");
    }
  }
}

}  // namespace

BvhFile read_bvh(const std::string& text, bool extra_data_allowed) {
  std::istringstream in(text);
  BvhFile file;
  std::size_t values = 0;
  read_hierarchy(in, file, values);
  std::size_t frames = 0;
  std::string word;
  in >> word >> frames;                   // "Frames:"
  in >> word >> word >> file.frame_time;  // "Frame Time:"
  for (std::size_t f = 0; f < frames; ++f) {
    std::vector<double> frame(values);
    for (double& v : frame)
      if (!(in >> v)) throw std::runtime_error("frame " + std::to_string(f) + " is short");
    file.frames.push_back(std::move(frame));
  }
  // Extraction skips white space, so blank lines at the end are not taken as data.
  if (!extra_data_allowed && in >> word) throw std::runtime_error("data after the last frame");
  return file;
}

BvhPose bvh_pose(const BvhFile& file, std::size_t f) {
  const std::vector<double>& frame = file.frames.at(f);
  std::vector<Mat3> rotation(file.joints.size());
  std::vector<std::array<double, 3>> position(file.joints.size());
  for (std::size_t j = 0; j < file.joints.size(); ++j) {
    const BvhJoint& joint = file.joints[j];
    // Starts from the OFFSET; each position channel then overwrites its own axis, so a joint with
    // only some of them keeps the offset on the others.
    std::array<double, 3> local = joint.offset;
    // Zero degrees gives the identity, the start for the product of the rotation channels.
    Mat3 r = axis_rotation('X', 0);
    for (std::size_t c = 0; c < joint.channels.size(); ++c) {
      const std::string& channel = joint.channels[c];
      const double value = frame[joint.first_value + c];
      // Position channels give the joint's place in its parent, the offset only where they lack.
      if (channel.ends_with("position"))
        local[channel[0] - 'X'] = value;
      else
        r = multiply(r, axis_rotation(channel[0], value));
    }
    if (joint.parent < 0) {
      position[j] = local;
      rotation[j] = r;
    } else {
      const auto moved = apply(rotation[joint.parent], local);
      // A joint is moved by its parent's rotation only; its own turns what hangs below it.
      for (int i = 0; i < 3; ++i) position[j][i] = position[joint.parent][i] + moved[i];
      rotation[j] = multiply(rotation[joint.parent], r);
    }
  }
  return {rotation, position};
}

std::array<double, 3> bvh_point(const BvhPose& pose, std::size_t j,
                                const std::array<double, 3>& local) {
  const auto moved = apply(pose.rotations.at(j), local);
  const auto& at = pose.positions.at(j);
  return {at[0] + moved[0], at[1] + moved[1], at[2] + moved[2]};
}

std::vector<std::array<double, 3>> bvh_world_positions(const BvhFile& file, std::size_t f) {
  return bvh_pose(file, f).positions;
}

std::vector<std::array<double, 3>> bvh_end_site_positions(const BvhFile& file, std::size_t f) {
  const BvhPose posed = bvh_pose(file, f);
  std::vector<std::array<double, 3>> out;
  // An End Site has no channels, so it is a fixed point in its parent joint's frame and turns with
  // that joint.
  for (const BvhEndSite& site : file.end_sites)
    out.push_back(bvh_point(posed, static_cast<std::size_t>(site.parent), site.offset));
  return out;
}

}  // namespace orvinta::test
