/*
 * Changes a parsed capture in memory and writes it out as BVH text again, so that tests can put
 * real motion with a known difference through the parser. The functions that change a clip return
 * a copy, so several can be applied before bvh_text. They share one layout: motion is a flat array
 * with channel_count values per frame, in which a joint's channels start at first_channel.
 */
#include "capture_variants.h"

#include <QFile>
#include <algorithm>
#include <sstream>

namespace orvinta::sim::testing {

std::string cmu_capture(const char* file) {
  QFile in(QString(kCmuModels) + file);
  if (!in.open(QIODevice::ReadOnly)) return {};
  return in.readAll().toStdString();
}

std::size_t motion_row_line(const std::string& text, std::size_t row) {
  const auto header = text.begin() + static_cast<std::ptrdiff_t>(text.find("Frame Time:"));
  return static_cast<std::size_t>(std::count(text.begin(), header, '\n')) + 2 + row;
}

namespace {

constexpr const char* kChannelNames[] = {"Xposition", "Yposition", "Zposition",
                                         "Xrotation", "Yrotation", "Zrotation"};

// Writes joint j, then its children by recursion. The motion rows go out unchanged, so this
// depth-first order of CHANNELS must match the clip's column order.
void write_joint(std::ostringstream& out, const BvhClip& clip, std::size_t j, int depth) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  const BvhJoint& joint = clip.joints[j];
  const auto& o = joint.offset;
  if (joint.end_site()) {
    out << indent << "End Site\n" << indent << "{\n";
    out << indent << "  OFFSET " << o[0] << " " << o[1] << " " << o[2] << "\n" << indent << "}\n";
    return;
  }
  out << indent << (joint.parent < 0 ? "ROOT " : "JOINT ") << joint.name << "\n" << indent << "{\n";
  out << indent << "  OFFSET " << o[0] << " " << o[1] << " " << o[2] << "\n";
  out << indent << "  CHANNELS " << joint.channels.size();
  for (BvhChannel c : joint.channels) out << " " << kChannelNames[static_cast<int>(c)];
  out << "\n";
  for (std::size_t c = j + 1; c < clip.joints.size(); ++c)
    if (clip.joints[c].parent == static_cast<int>(j)) write_joint(out, clip, c, depth + 1);
  out << indent << "}\n";
}

}  // namespace

std::string bvh_text(const BvhClip& clip) {
  std::ostringstream out;
  // Nine significant digits instead of the default six keep the written values close to the
  // clip's.
  out.precision(9);
  out << "HIERARCHY\n";
  write_joint(out, clip, 0, 0);
  out << "MOTION\nFrames: " << clip.frame_count << "\nFrame Time: " << clip.frame_time << "\n";
  for (std::size_t f = 0; f < clip.frame_count; ++f) {
    const auto row = clip.frame(f);
    for (std::size_t i = 0; i < row.size(); ++i) out << (i ? " " : "") << row[i];
    out << "\n";
  }
  return out.str();
}

BvhClip turned_clip(const BvhClip& clip, const standin::AxisMap& rotation) {
  BvhClip out = clip;
  for (BvhJoint& joint : out.joints) {
    joint.offset = rotation.apply(joint.offset);
    for (std::size_t i = 0; i < joint.channels.size(); ++i) {
      // A channel along input axis a becomes one along the axis it lands on,
      // its values negated where that axis points the other way.
      const int kind = static_cast<int>(joint.channels[i]) / 3;
      // If z lands on -y, Zrotation (5) has kind 1 and axis 2 and becomes 1 * 3 + 1 = 4,
      // Yrotation, and its 30 degrees become -30.
      const auto [axis, sign] = rotation.image_of(static_cast<int>(joint.channels[i]) % 3);
      joint.channels[i] = static_cast<BvhChannel>(kind * 3 + axis);
      if (sign > 0) continue;
      for (std::size_t f = 0; f < out.frame_count; ++f)
        out.motion[f * out.channel_count + joint.first_channel + i] *= -1;
    }
  }
  return out;
}

namespace {

bool named(const BvhJoint& joint, const std::vector<std::string>& names) {
  return std::find(names.begin(), names.end(), joint.name) != names.end();
}

}  // namespace

// One pass is enough as long as parents precede their children: a joint's parent then already has
// its verdict and new index. With joints of 6, 3 and 3 channels and only the second dropped, the
// third's first_channel moves from 9 to 6, and columns 0-5 and 9-11 are kept.
BvhClip without_joints(const BvhClip& clip, const std::vector<std::string>& names) {
  std::vector<int> new_index(clip.joints.size(), -1);
  std::vector<bool> dropped(clip.joints.size(), false);
  BvhClip out;
  out.frame_count = clip.frame_count;
  out.frame_time = clip.frame_time;
  std::vector<std::size_t> kept_columns;
  for (std::size_t j = 0; j < clip.joints.size(); ++j) {
    const BvhJoint& joint = clip.joints[j];
    dropped[j] = named(joint, names) ||
                 (joint.parent >= 0 && dropped[static_cast<std::size_t>(joint.parent)]);
    if (dropped[j]) continue;
    BvhJoint kept = joint;
    kept.parent = joint.parent < 0 ? -1 : new_index[static_cast<std::size_t>(joint.parent)];
    kept.first_channel = out.channel_count;
    for (std::size_t c = 0; c < joint.channels.size(); ++c)
      kept_columns.push_back(joint.first_channel + c);
    out.channel_count += joint.channels.size();
    new_index[j] = static_cast<int>(out.joints.size());
    out.joints.push_back(std::move(kept));
  }
  for (std::size_t f = 0; f < clip.frame_count; ++f)
    for (std::size_t column : kept_columns) out.motion.push_back(clip.frame(f)[column]);
  return out;
}

// Joints below a named one keep their own motion, and the skeleton stays as it was.
BvhClip with_still_joints(const BvhClip& clip, const std::vector<std::string>& names) {
  BvhClip out = clip;
  for (const BvhJoint& joint : clip.joints) {
    if (!named(joint, names)) continue;
    for (std::size_t f = 0; f < out.frame_count; ++f)
      for (std::size_t c = 0; c < joint.channels.size(); ++c)
        out.motion[f * out.channel_count + joint.first_channel + c] = 0;
  }
  return out;
}

// Gives an empty path when the file cannot be opened. The explicit size lets zero bytes through,
// and the QFile closes on return, so another process can then read the file.
QString write_file(const QTemporaryDir& dir, const QString& name, const std::string& text) {
  const QString path = dir.filePath(name);
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return {};
  out.write(text.data(), static_cast<qint64>(text.size()));
  return path;
}

}  // namespace orvinta::sim::testing
