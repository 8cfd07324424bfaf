/*
 * Turns the text of a BVH file into a BvhClip, or into a message that says what is wrong. One
 * Cursor moves forward through the text: the joint tree is read token by token with read_child()
 * and read_joint_body() calling each other, then the motion line by line. The tree has to come
 * first, because it gives each joint its columns and adds up channel_count, against which every
 * motion row is checked. Faults are thrown as ParseError from any depth, and parse_bvh() turns
 * them into the returned message.
 */
#include "simulator/bvh_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "core/byte_order_mark.h"

namespace orvinta::sim {
namespace {

// Carries a finished message for the user up to parse_bvh(), which catches this type only.
struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A piece of the file as a message quotes it: a CSV read as BVH is one long token.
constexpr std::size_t kQuotedLength = 80;
// Text of 80 characters is quoted whole; 81 are cut to the first 80, followed by "(81
// characters)".
std::string quoted(std::string_view text) {
  if (text.size() <= kQuotedLength) return "'" + std::string(text) + "'";
  return "'" + std::string(text.substr(0, kQuotedLength)) + "...' (" + std::to_string(text.size()) +
         " characters)";
}

constexpr const char* kCutAdvice = "it was cut short; export or copy it again";

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// A number as BVH writes it (a leading '+' allowed); nullopt for anything else.
std::optional<double> number_in(std::string_view t) {
  double value = 0.0;
  const char* first = t.data();
  if (!t.empty() && t.front() == '+') ++first;
  // from_chars does not accept a leading '+', hence the step over it above. It ignores the locale,
  // so the decimal point is always '.'.
  auto [end, ec] = std::from_chars(first, t.data() + t.size(), value);
  // The whole token must be used up, so "1.5x" is refused, as is a number too large for a double.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

// The reading position, passed by reference so that all readers share it. Tokens and lines are
// views into the text, which must outlive them.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  // An empty result means the end of the text and nothing else, which is how callers tell a cut
  // file from a wrong word. Only white space parts tokens, so "{OFFSET" would be one.
  std::string_view token() {
    skip_space();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !is_space(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  // The rest of the current line, trimmed: joint names may hold blanks.
  std::string_view rest_of_line() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    // The cursor stays on the newline, so a line number asked for now is still that of this line.
    std::string_view line = text_.substr(start, pos_ - start);
    while (!line.empty() && is_space(line.back())) line.remove_suffix(1);
    return line;
  }

  // The next line that holds anything, trimmed, and its number; nullopt at the end.
  std::optional<std::pair<std::string_view, std::size_t>> next_line() {
    skip_space();
    if (pos_ >= text_.size()) return std::nullopt;
    // Taken after the blank lines are skipped: they are not returned but do count, so the number
    // is the one a text editor shows.
    const std::size_t number = line_number();
    return std::pair{rest_of_line(), number};
  }

  // The comparison is exact, including case. The end of the text is reported as a cut file, not as
  // a wrong word.
  void expect(std::string_view word) {
    const std::string_view got = token();
    if (got.empty()) fail_cut();
    if (got != word) fail("expected '" + std::string(word) + "', found " + quoted(got));
  }

  double number() {
    const std::string_view t = token();
    if (t.empty()) fail_cut();
    const auto value = number_in(t);
    if (!value) fail("expected a number, found " + quoted(t));
    return *value;
  }

  // What the file was in the middle of when it ended: for the cut-short message.
  void set_section(std::string section) { section_ = std::move(section); }

  [[noreturn]] void fail_cut() const {
    throw ParseError("the file ends inside " + section_ + " (line " +
                     std::to_string(line_number()) + "): " + kCutAdvice);
  }

  [[noreturn]] void fail(const std::string& message) const {
    throw ParseError("line " + std::to_string(line_number()) + ": " + message);
  }

 private:
  static bool is_space(char c) { return is_blank(c) || c == '\n'; }
  void skip_space() {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  }
  // Counted on from the last count: the cursor only moves forward.
  std::size_t line_number() const {
    // Only the stretch since the last call is searched for newlines. read_motion() asks for a
    // number on each row, and counting from the start every time would make long captures
    // quadratic.
    const std::size_t end = std::min(pos_, text_.size());
    lines_before_ += static_cast<std::size_t>(
        std::count(text_.begin() + static_cast<std::ptrdiff_t>(counted_to_),
                   text_.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    counted_to_ = end;
    return 1 + lines_before_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  // Mutable because the const fail functions need the line number, and asking for it moves the
  // count on.
  mutable std::size_t counted_to_ = 0, lines_before_ = 0;
  std::string section_ = "its HIERARCHY section";
};

struct ChannelName {
  std::string_view text;
  BvhChannel channel;
};

constexpr ChannelName channel_names[] = {
    {"Xposition", BvhChannel::XPosition}, {"Yposition", BvhChannel::YPosition},
    {"Zposition", BvhChannel::ZPosition}, {"Xrotation", BvhChannel::XRotation},
    {"Yrotation", BvhChannel::YRotation}, {"Zrotation", BvhChannel::ZRotation},
};

// fail() does not return, so no value is needed after it.
BvhChannel channel_of(Cursor& in) {
  const std::string_view t = in.token();
  if (t.empty()) in.fail_cut();
  for (const ChannelName& c : channel_names)
    if (c.text == t) return c.channel;
  in.fail("unknown channel " + quoted(t) +
          "; a channel is one of Xposition, Yposition, "
          "Zposition, Xrotation, Yrotation, Zrotation");
}

void read_offset(Cursor& in, BvhJoint& joint) {
  in.expect("OFFSET");
  for (double& v : joint.offset) v = in.number();
}

void read_joint_body(Cursor& in, BvhClip& clip, int index);

// Reads one joint or end site whose keyword the caller has already consumed; "ROOT" and "JOINT"
// take the same path. A joint is stored before its body is read, which puts parents before their
// children in clip.joints.
void read_child(Cursor& in, BvhClip& clip, int parent, std::string_view keyword) {
  BvhJoint joint;
  joint.parent = parent;
  if (keyword == "End") {
    // An end site keeps its empty name, which is what end_site() tests, and has no channels.
    in.expect("Site");
    in.expect("{");
    read_offset(in, joint);
    in.expect("}");
    clip.joints.push_back(joint);
    return;
  }
  // The whole rest of the line is the name, so the opening brace must stand on a later line.
  joint.name = std::string(in.rest_of_line());
  if (joint.name.empty()) {
    // Nothing after the keyword means the file was cut; if more text follows, the name really is
    // absent.
    if (!in.next_line()) in.fail_cut();
    in.fail("joint without a name");
  }
  in.set_section("its HIERARCHY section, in joint '" + joint.name + "'");
  clip.joints.push_back(joint);
  read_joint_body(in, clip, static_cast<int>(clip.joints.size() - 1));
}

// Takes an index and not a reference to the joint, because reading the children appends to
// clip.joints and may move its elements.
void read_joint_body(Cursor& in, BvhClip& clip, int index) {
  in.expect("{");
  read_offset(in, clip.joints[index]);
  in.expect("CHANNELS");
  const double count = in.number();
  // The last test refuses fractions such as 2.5. A count of 0 is allowed: the joint then has no
  // columns.
  if (count < 0 || count > 6 || count != static_cast<int>(count))
    in.fail("bad channel count, expected 0 to 6");
  // Must be set before this joint's channels are added to the total and before any child is read.
  // A root with 6 channels starts at column 0, its first child with 3 at column 6, and the next
  // joint at column 9.
  clip.joints[index].first_channel = clip.channel_count;
  for (int i = 0; i < static_cast<int>(count); ++i)
    clip.joints[index].channels.push_back(channel_of(in));
  clip.channel_count += clip.joints[index].channels.size();
  for (;;) {
    const std::string_view keyword = in.token();
    if (keyword.empty()) in.fail_cut();
    // This brace closes the joint of this call, as those of children and end sites are consumed in
    // the nested calls.
    if (keyword == "}") return;
    if (keyword != "JOINT" && keyword != "End")
      in.fail("expected JOINT, End Site or '}', found " + quoted(keyword));
    read_child(in, clip, index, keyword);
  }
}

// A motion row of `expected` values, or the message for its line; a row with
// too few values is kept as `count` < expected for the caller to judge.
struct Row {
  std::size_t count = 0;
  std::string error;
};

// Appends the values straight to `motion`. After a short row or an error a partial row is left
// there, which the caller has to remove or give up with the clip.
Row read_row(std::string_view line, std::size_t expected, std::vector<double>& motion) {
  Row row;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && is_blank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !is_blank(line[at])) ++at;
    if (start == at) break;
    const std::string_view t = line.substr(start, at - start);
    ++row.count;
    if (row.count > expected) continue;  // counted, for the message
    const auto value = number_in(t);
    if (!value) {
      row.error = "value " + std::to_string(row.count) + " of the motion row is " + quoted(t) +
                  ", not a number";
      return row;
    }
    // from_chars also accepts "nan" and "inf", so those get this far.
    if (!std::isfinite(*value)) {
      row.error = "value " + std::to_string(row.count) + " of the motion row is " + quoted(t) +
                  ", not a finite number";
      return row;
    }
    motion.push_back(*value);
  }
  if (row.count > expected)
    row.error = "the motion row holds " + std::to_string(row.count) + " values, but the joints' " +
                "channels need " + std::to_string(expected) + "; fix the row or the CHANNELS lines";
  return row;
}

void read_motion_header(Cursor& in, BvhClip& clip) {
  in.set_section("its MOTION header");
  in.expect("MOTION");
  in.expect("Frames:");
  const double frames = in.number();
  if (frames < 1 || frames != static_cast<std::size_t>(frames))
    in.fail("bad frame count, expected a whole number above 0 after 'Frames:'");
  in.expect("Frame");
  in.expect("Time:");
  clip.frame_time = in.number();
  // Written as a negated comparison so that a NaN is refused as well; `<= 0.0` would let it
  // through.
  if (!(clip.frame_time > 0.0) || !std::isfinite(clip.frame_time))
    in.fail(
        "the frame time must be seconds above 0 ('Frame Time: 0.0083333' for 120 frames a "
        "second); fix that line");
  clip.frame_count = static_cast<std::size_t>(frames);
  if (clip.channel_count == 0) in.fail("no joint has a channel: nothing moves");
}

// `whole` counts complete rows. After each one clip.motion holds exactly whole * channel_count
// values, which BvhClip::frame() relies on.
void read_motion(Cursor& in, BvhClip& clip) {
  read_motion_header(in, clip);
  // A header may announce more than the file holds: reserve by the file's size.
  clip.motion.reserve(std::min<std::size_t>(clip.frame_count, 1 << 20) * clip.channel_count);
  std::size_t whole = 0;
  while (whole < clip.frame_count) {
    const auto line = in.next_line();
    if (!line) break;
    const Row row = read_row(line->first, clip.channel_count, clip.motion);
    const std::string where = "line " + std::to_string(line->second) + ": ";
    if (!row.error.empty()) throw ParseError(where + row.error);
    // Too many values have been refused as an error above, so a count that differs here is too
    // small.
    if (row.count == clip.channel_count) {
      ++whole;
      continue;
    }
    // A short row is forgiven only as the file's last: a capture cut short.
    clip.motion.resize(whole * clip.channel_count);
    // Anything but blank lines after the short row shows that it was not the last. With 100 frames
    // announced, 40 full rows and a broken final one, the clip plays 40 frames and carries a
    // warning.
    if (in.next_line())
      throw ParseError(where + "the motion row holds " + std::to_string(row.count) +
                       " values, but the joints' channels need " +
                       std::to_string(clip.channel_count) + "; fix the row or the CHANNELS lines");
    break;
  }
  // Reached with no rows at all, or with a single short one.
  if (whole == 0) in.fail("motion ends before its first frame");
  if (whole < clip.frame_count) {
    clip.warning = "motion ends after " + std::to_string(whole) + " of " +
                   std::to_string(clip.frame_count) + " frames; playing those " +
                   std::to_string(whole);
    // Lowered to what was read, so that frame() is not asked for rows that motion does not hold.
    clip.frame_count = whole;
  }
  // Rows past the header's frame count are ignored: some exporters write a
  // frame more than they announce (assimp's Boxing_Toes.bvh does).
}

// Bytes no text file holds: a NUL or another control character.
bool looks_binary(std::string_view text) {
  const std::string_view head = text.substr(0, 512);
  return std::any_of(head.begin(), head.end(), [](char c) {
    // Compared as unsigned, because bytes of UTF-8 names from 0x80 up would be negative in a
    // signed char and pass for control characters.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f';
  });
}

constexpr const char* kWhatBvhIs = "choose a BVH capture, a text file that starts with HIERARCHY";

void check_looks_like_bvh(std::string_view text) {
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
    throw ParseError(std::string("the file is empty; ") + kWhatBvhIs);
  if (looks_binary(text))
    throw ParseError(std::string("this is not a BVH file but binary data (an image, an archive "
                                 "or a program); ") +
                     kWhatBvhIs);
}

}  // namespace

std::variant<BvhClip, std::string> parse_bvh(std::string_view text) {
  try {
    // The mark has to go first: it would stick to the first token, which would then not equal
    // "HIERARCHY".
    if (core::starts_with_byte_order_mark(text)) text.remove_prefix(core::kByteOrderMark.size());
    check_looks_like_bvh(text);
    Cursor in(text);
    BvhClip clip;
    if (const std::string_view first = in.token(); first != "HIERARCHY")
      in.fail("expected 'HIERARCHY', found " + quoted(first) + ": this is not a BVH file; " +
              kWhatBvhIs);
    in.expect("ROOT");
    // The parent -1 marks the root, which becomes joint 0. One tree is read: read_motion() expects
    // "MOTION" next, so a second ROOT is refused.
    read_child(in, clip, -1, "ROOT");
    read_motion(in, clip);
    return clip;
  } catch (const ParseError& e) {
    return std::string(e.what());
  }
}

}  // namespace orvinta::sim
