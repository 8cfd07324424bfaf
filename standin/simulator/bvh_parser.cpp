#include "simulator/bvh_parser.h"

#include <charconv>
#include <stdexcept>

namespace orvinta::sim {
namespace {

struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A piece of the file as a message quotes it: a CSV read as BVH is one long token.
constexpr std::size_t kQuotedLength = 80;
std::string quoted(std::string_view text) {
  if (text.size() <= kQuotedLength) return "'" + std::string(text) + "'";
  return "'" + std::string(text.substr(0, kQuotedLength)) + "...' (" + std::to_string(text.size()) +
         " characters)";
}

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  std::string_view token() {
    skip_space();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !is_space(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // The rest of the current line, trimmed: joint names may hold blanks.
  std::string_view rest_of_line() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    std::string_view line = text_.substr(start, pos_ - start);
    while (!line.empty() && is_space(line.back())) line.remove_suffix(1);
    return line;
  }

  void expect(std::string_view word) {
    const std::string_view got = token();
    if (got != word) fail("expected '" + std::string(word) + "', found " + quoted(got));
  }

  double number() {
    const std::string_view t = token();
    double value = 0.0;
    const char* first = t.data();
    if (!t.empty() && t.front() == '+') ++first;
    auto [end, ec] = std::from_chars(first, t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
      fail("expected a number, found " + quoted(t));
    return value;
  }

  bool at_end() {
    skip_space();
    return pos_ >= text_.size();
  }

  [[noreturn]] void fail(const std::string& message) const {
    std::size_t line = 1;
    for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) line += text_[i] == '\n';
    throw ParseError("line " + std::to_string(line) + ": " + message);
  }

 private:
  static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  void skip_space() {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

struct ChannelName {
  std::string_view text;
  BvhChannel channel;
};

constexpr ChannelName channel_names[] = {
    {"Xposition", BvhChannel::x_position}, {"Yposition", BvhChannel::y_position},
    {"Zposition", BvhChannel::z_position}, {"Xrotation", BvhChannel::x_rotation},
    {"Yrotation", BvhChannel::y_rotation}, {"Zrotation", BvhChannel::z_rotation},
};

BvhChannel channel_of(Cursor& in) {
  const std::string_view t = in.token();
  for (const ChannelName& c : channel_names)
    if (c.text == t) return c.channel;
  in.fail("unknown channel " + quoted(t));
}

void read_offset(Cursor& in, BvhJoint& joint) {
  in.expect("OFFSET");
  for (double& v : joint.offset) v = in.number();
}

void read_joint_body(Cursor& in, BvhClip& clip, int index);

void read_child(Cursor& in, BvhClip& clip, int parent, std::string_view keyword) {
  BvhJoint joint;
  joint.parent = parent;
  if (keyword == "End") {
    in.expect("Site");
    in.expect("{");
    read_offset(in, joint);
    in.expect("}");
    clip.joints.push_back(joint);
    return;
  }
  joint.name = std::string(in.rest_of_line());
  if (joint.name.empty()) in.fail("joint without a name");
  clip.joints.push_back(joint);
  read_joint_body(in, clip, static_cast<int>(clip.joints.size() - 1));
}

void read_joint_body(Cursor& in, BvhClip& clip, int index) {
  in.expect("{");
  read_offset(in, clip.joints[index]);
  in.expect("CHANNELS");
  const double count = in.number();
  if (count < 0 || count > 6 || count != static_cast<int>(count)) in.fail("bad channel count");
  clip.joints[index].first_channel = clip.channel_count;
  for (int i = 0; i < static_cast<int>(count); ++i)
    clip.joints[index].channels.push_back(channel_of(in));
  clip.channel_count += clip.joints[index].channels.size();
  for (;;) {
    const std::string_view keyword = in.token();
    if (keyword == "}") return;
    if (keyword != "JOINT" && keyword != "End")
      in.fail("expected JOINT, End Site or '}', found " + quoted(keyword));
    read_child(in, clip, index, keyword);
  }
}

void read_motion(Cursor& in, BvhClip& clip) {
  in.expect("MOTION");
  in.expect("Frames:");
  const double frames = in.number();
  if (frames < 1 || frames != static_cast<std::size_t>(frames)) in.fail("bad frame count");
  in.expect("Frame");
  in.expect("Time:");
  clip.frame_time = in.number();
  if (!(clip.frame_time > 0.0)) in.fail("frame time must be above 0");
  clip.frame_count = static_cast<std::size_t>(frames);
  const std::size_t total = clip.frame_count * clip.channel_count;
  clip.motion.reserve(total);
  for (std::size_t i = 0; i < total; ++i) {
    if (in.at_end()) {
      // A capture cut short still plays the frames it has.
      const std::size_t whole = clip.channel_count ? i / clip.channel_count : 0;
      if (whole == 0) in.fail("motion ends before its first frame");
      clip.warning = "motion ends after " + std::to_string(whole) + " of " +
                     std::to_string(clip.frame_count) + " frames; playing those " +
                     std::to_string(whole);
      clip.frame_count = whole;
      clip.motion.resize(whole * clip.channel_count);
      return;
    }
    clip.motion.push_back(in.number());
  }
  // Values past the header's frame count are ignored: some exporters write a
  // frame more than they announce (assimp's Boxing_Toes.bvh does).
}

}  // namespace

std::variant<BvhClip, std::string> parse_bvh(std::string_view text) {
  try {
    Cursor in(text);
    BvhClip clip;
    in.expect("HIERARCHY");
    in.expect("ROOT");
    read_child(in, clip, -1, "ROOT");
    read_motion(in, clip);
    return clip;
  } catch (const ParseError& e) {
    return std::string(e.what());
  }
}

}  // namespace orvinta::sim
