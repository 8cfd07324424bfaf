/*
 * Writes a take as BVH text in two parts that share one Layout: a recursive walk prints the
 * hierarchy, then each timeline frame becomes one line of numbers. The Layout is filled in
 * dependent steps: skeleton and children, then the convention as the T-pose conversion leaves it,
 * then the rotation channels built from that convention. The hierarchy and the motion lines use
 * the same joint order and channel list, which is what ties a number to its channel. Block sizes
 * are checked before the first write, so a short block leaves the stream untouched.
 */
#include "bvh_writer.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <system_error>

#include "forward_kinematics.h"
#include "local_blocks.h"
#include "take_timeline.h"

namespace orvinta::standin::logic {
namespace {

// printf's "%.6f" in the C locale, whatever locale the host runs in.
std::string number(double value) {
  // At most 309 digits before the point, a sign, the point and six decimals: 317 characters.
  char text[400];  // the longest double in fixed notation
  const auto [end, ec] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  return std::string(text, ec == std::errc{} ? end : text);
}

struct RotationChannel {
  int device_axis;  // angle index in the block (0 x, 1 y, 2 z)
  char bvh_axis;
  // Multiplying a device angle by this gives degrees about bvh_axis.
  double factor;  // unit conversion and the sign the axis map gives
};

struct Layout {
  Skeleton skeleton;
  FrameConvention convention;
  AxisMap to_bvh;
  std::vector<std::vector<int>> children;
  std::vector<int> order;  // joints in the order the hierarchy lists them
  std::vector<RotationChannel> channels;
  std::vector<QVector3D> end_sites;  // per bone, in its own device frame
};

// Parent first, then each child's whole subtree, the same walk write_joint makes. With bones 1 and
// 2 under 0, and 3 under 1, the order is 0, 1, 3, 2; any other order would give joints each
// other's angles.
void depth_first(Layout& layout, int joint) {
  layout.order.push_back(joint);
  for (int child : layout.children[joint]) depth_first(layout, child);
}

Layout layout_of(const Take& take) {
  Layout layout{skeleton_from(take.bones),
                frame_convention(take.settings),
                device_to_view(take.settings.up_axis, take.settings.front_axis,
                               take.settings.coordinate_system)
                    .then(stream_file_mirror()),
                {},
                {},
                {},
                {}};
  const Skeleton& skeleton = layout.skeleton;
  if (skeleton.size() == 0 || skeleton.parents[0] != -1)
    throw std::invalid_argument("the skeleton must start with its root");
  layout.children.resize(skeleton.size());
  // skeleton_from only accepts parents already listed, so a parent index is below b and the
  // recursion over children ends.
  for (std::size_t b = 1; b < skeleton.size(); ++b) {
    if (skeleton.parents[b] < 0) throw std::invalid_argument("the skeleton has a second root");
    layout.children[skeleton.parents[b]].push_back(static_cast<int>(b));
  }
  depth_first(layout, 0);
  return layout;
}

// BVH lists rotations outermost first; the device applies its order innermost first.
void add_rotation_channels(Layout& layout) {
  // With order x, y, z and a map that keeps the axes in place, the channels come out Z, Y, X. If
  // the map mirrors and also flips an axis, the two signs cancel and that angle keeps its sign.
  const auto& order = layout.convention.euler_order;
  for (int i = 2; i >= 0; --i) {
    const auto [axis, sign] = layout.to_bvh.image_of(order[i]);
    // A mirror turns every rotation's sense around.
    const double factor = layout.convention.degrees_per_unit * sign * layout.to_bvh.determinant();
    layout.channels.push_back({order[i], static_cast<char>('X' + axis), factor});
  }
}

// A block is six values per bone, position before angles, so bone 2 starts at index 12.
std::array<double, 3> position_of(const Layout& layout, const std::vector<double>& blocks, int b) {
  const double cm = layout.convention.cm_per_unit;
  return layout.to_bvh.apply({blocks[6 * b] * cm, blocks[6 * b + 1] * cm, blocks[6 * b + 2] * cm});
}

std::string offset_line(const std::string& indent, const std::array<double, 3>& v) {
  return indent + "OFFSET " + number(v[0]) + " " + number(v[1]) + " " + number(v[2]) + "\n";
}

std::string rotation_names(const Layout& layout) {
  std::string names;
  for (const auto& channel : layout.channels)
    names += std::string(" ") + channel.bvh_axis + "rotation";
  return names;
}

// BVH offsets are relative to the parent, so t_pose must be the converted local blocks, not the
// take's own values.
void write_joint(std::ostream& out, const Layout& layout, const std::vector<double>& t_pose,
                 int joint, int depth) {
  const std::string indent(2 * depth, ' ');
  const bool root = joint == 0;
  out << indent << (root ? "ROOT " : "JOINT ") << layout.skeleton.names[joint] << "\n"
      << indent << "{\n";
  out << offset_line(indent + "  ",
                     root ? std::array<double, 3>{0, 0, 0} : position_of(layout, t_pose, joint));
  // The literal counts hold only if add_rotation_channels has run exactly once and left three
  // channels.
  out << indent << "  CHANNELS " << (root ? "6 Xposition Yposition Zposition" : "3")
      << rotation_names(layout) << "\n";
  for (int child : layout.children[joint]) write_joint(out, layout, t_pose, child, depth + 1);
  // A joint without children has no child OFFSET to show its length, so the End Site gives its
  // tip.
  if (layout.children[joint].empty()) {
    const QVector3D tip = layout.to_bvh.map(layout.end_sites[joint]);
    out << indent << "  End Site\n"
        << indent << "  {\n"
        << offset_line(indent + "    ", {tip.x(), tip.y(), tip.z()}) << indent << "  }\n";
  }
  out << indent << "}\n";
}

// Three root position values, then three angles per joint: two joints make nine numbers. The y
// angle of joint 1 is read at 6 + 3 + 1 = 10.
void write_frame(std::ostream& out, const Layout& layout, const std::vector<double>& blocks) {
  std::string line;
  for (const auto& v : position_of(layout, blocks, 0)) line += number(v) + " ";
  for (int joint : layout.order)
    for (const auto& channel : layout.channels)
      line += number(blocks[6 * joint + 3 + channel.device_axis] * channel.factor) + " ";
  // The trailing space becomes the line break; the root position guarantees the line is not empty.
  line.back() = '\n';
  out << line;
}

}  // namespace

void write_bvh(std::ostream& out, const Take& take) {
  Layout layout = layout_of(take);
  const std::size_t needed = layout.skeleton.size() * 6;
  if (take.t_pose.size() < needed)
    throw std::invalid_argument("the T-pose has " + std::to_string(take.t_pose.size()) +
                                " values, the skeleton needs " + std::to_string(needed));
  // The copy goes through local_blocks and is stored back before the channels are built, because
  // they read its Euler order and angle unit.
  FrameConvention t_pose_convention = layout.convention;
  const std::vector<double> t_pose = local_blocks(layout.skeleton, take.t_pose, t_pose_convention);
  layout.convention = t_pose_convention;
  add_rotation_channels(layout);
  // Takes the T-pose as recorded, since device_end_sites poses it with the settings' own
  // convention.
  layout.end_sites = device_end_sites(layout.skeleton, take.t_pose, take.settings);

  for (const BodySample& sample : take.body)
    if (sample.values.size() < needed)
      throw std::invalid_argument("a body sample has " + std::to_string(sample.values.size()) +
                                  " values, the skeleton needs " + std::to_string(needed));
  const BodyTimeline timeline = body_timeline(take.body);
  out << "HIERARCHY\n";
  write_joint(out, layout, t_pose, 0, 0);
  out << "MOTION\nFrames: " << timeline.frames.size()
      << "\nFrame Time: " << number(timeline.frame_time) << "\n";
  for (const BodySample* sample : timeline.frames) {
    // A new copy for each sample, so that no conversion starts from what the previous one left
    // behind.
    FrameConvention convention = frame_convention(take.settings);
    write_frame(out, layout, local_blocks(layout.skeleton, sample->values, convention));
  }
}

}  // namespace orvinta::standin::logic
