#include "probe/stream_lint.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <string_view>
#include <system_error>

#include "core/byte_order_mark.h"
#include "core/face_weight_tables.h"
#include "core/skeleton_tables.h"

namespace orvinta::probe {
namespace {

using core::kBlockSize;

// A bone's position may stray this far from its T-pose offset: a share of the
// offset's length, and a little more for the shortest bones.
constexpr double kOffsetShare = 0.5, kOffsetSlackCm = 1.0;
// A position this close to another bone's offset is that bone's.
constexpr double kMatchShare = 0.1, kMatchSlackCm = 0.5;

// printf's "%.4g" (or "%.1f", and so on) in the C locale, whatever locale the
// probe runs in.
std::string number(double value, std::chars_format format = std::chars_format::general,
                   int precision = 4) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, format, precision);
  return std::string(text, ec == std::errc{} ? end : text);
}

std::string triple(const double* v) {
  return "(" + number(v[0]) + ", " + number(v[1]) + ", " + number(v[2]) + ")";
}

// "rightarm, rotation about z": the element's bone and axis, as drop reasons say it.
std::string element_text(std::size_t index) {
  const std::string reason =
      core::describe(core::DropReason{.cause = core::DropCause::NotNumber,
                                      .index = index,
                                      .element = core::DropReason::Element::BodyValue});
  const auto open = reason.find('(');
  return open == std::string::npos ? reason : reason.substr(open + 1, reason.size() - open - 2);
}

// The text of the line's "type", read loosely from its bytes.
std::string type_text(std::string_view line) {
  const auto key = line.find("\"type\"");
  if (key == std::string_view::npos) return {};
  // A missing colon gives npos, and a search starting there finds nothing, so the failure passes
  // through to the check of close and an empty text is returned.
  const auto open = line.find('"', line.find(':', key));
  const auto close = open == std::string_view::npos ? open : line.find('"', open + 1);
  if (close == std::string_view::npos) return {};
  return std::string(line.substr(open + 1, close - open - 1));
}

const double* t_pose_offset(std::size_t bone) {
  return &core::t_pose_data[bone * kBlockSize];
}

double offset_length(std::size_t bone) {
  const double* rest = t_pose_offset(bone);
  return std::hypot(rest[0], rest[1], rest[2]);
}

double offset_distance(const double* sent, std::size_t bone) {
  const double* rest = t_pose_offset(bone);
  return std::hypot(sent[0] - rest[0], sent[1] - rest[1], sent[2] - rest[2]);
}

// How far a bone's position may stray from its T-pose offset.
double allowed_distance(std::size_t bone) {
  return kOffsetShare * offset_length(bone) + kOffsetSlackCm;
}

// The other bone whose T-pose offset `sent` is, nearly, or kBoneCount: the
// nearest within a tenth of its length and half a centimetre. Offsets of
// under a centimetre match too much to tell.
std::size_t bone_with_offset(const double* sent, std::size_t own) {
  std::size_t found = core::kBoneCount;
  double nearest = 0;
  for (std::size_t bone = 1; bone < core::kBoneCount; ++bone) {
    const double length = offset_length(bone);
    if (bone == own || length < 1.0) continue;
    const double distance = offset_distance(sent, bone);
    if (distance > kMatchShare * length + kMatchSlackCm) continue;
    if (found == core::kBoneCount || distance < nearest) found = bone, nearest = distance;
  }
  return found;
}

// "block 30 (righthandring2)"
std::string block_text(std::size_t bone) {
  return "block " + std::to_string(bone) + " (" + std::string(core::bone_records[bone].name) + ")";
}

// "7B 00 22 00": the first bytes of a line, as a hex viewer shows them.
std::string hex_bytes(std::string_view bytes, std::size_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t at = 0; at < bytes.size() && at < count; ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (at) out += ' ';
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
  }
  return out;
}

}  // namespace

void StreamLint::warn(std::string name, std::string text, std::string evidence) {
  if (warned_about(name)) return;
  // Recorded before the sink runs, and copied because the name is moved into the warning on the
  // next line.
  warned_.push_back(name);
  sink_(LintWarning{std::move(name), std::move(text), std::move(evidence)});
}

bool StreamLint::warned_about(std::string_view name) const {
  return std::find(warned_.begin(), warned_.end(), name) != warned_.end();
}

// Lines with and without a mark tell whether the server marks every line
// (each encoded apart with "utf-8-sig") or only the stream's start.
void StreamLint::note_line(std::uint64_t line, bool starts_with_mark) {
  if (warned_about("byte-order-mark")) return;
  if (!marked_line_) {
    if (starts_with_mark) marked_line_ = line;
    return;
  }
  if (line != *marked_line_) judge_byte_order_mark(line, starts_with_mark);
}

void StreamLint::judge_byte_order_mark(std::optional<std::uint64_t> next_line, bool next_has_mark) {
  const std::uint64_t first = *marked_line_;
  const std::string fix = "write UTF-8 without one (Python: encoding \"utf-8\", not \"utf-8-sig\")";
  if (next_line && next_has_mark) {
    warn("byte-order-mark",
         "every line starts with a UTF-8 byte-order mark, so the plug-in drops every line as not "
         "JSON and applies nothing: " +
             fix + ", also when each line is encoded on its own",
         "lines " + std::to_string(first) + " and " + std::to_string(*next_line) +
             " start with EF BB BF");
    return;
  }
  const std::string which = first == 1 ? "the stream starts" : "one line starts";
  const std::string evidence =
      (first == 1 ? std::string("the first bytes are EF BB BF")
                  : "line " + std::to_string(first) + " starts with EF BB BF") +
      (next_line ? "; line " + std::to_string(*next_line) + " has none" : "");
  warn("byte-order-mark",
       which +
           " with a UTF-8 byte-order mark, so the plug-in drops only that line as not JSON: " + fix,
       evidence);
}

void StreamLint::on_frame(const core::Frame& frame, double now) {
  note_line(frame.line, false);
  if (frame.kind == core::FrameKind::Face) {
    check_gap(face_times_, frame, now);
    return;
  }
  check_gap(body_times_, frame, now);
  if (frame.values.numbers.size() == core::kFaceWeightCount)
    warn("face-type",
         "a frame of a face's " + std::to_string(core::kFaceWeightCount) +
             " values came as a body frame: face frames are \"type\":\"bs\"",
         "line " + std::to_string(frame.line) + " has \"type\":\"" + type_text(frame.text) + "\"");
  if (frame.values.numbers.size() != core::kBodyValueCount) return;
  ++body_frames_;
  check_t_pose_offsets(frame);
  track_angles(frame);
  if (body_frames_ == kFramesForRadians) judge_radians();
}

// Every bone but the hips carries its offset from its parent: the T-pose's,
// unless the skeleton differs. Far off means another bone order or unit; a
// position that is another bone's offset names the order.
void StreamLint::check_t_pose_offsets(const core::Frame& frame) {
  if (warned_about("t-pose-offsets")) return;
  const auto& v = frame.values.numbers;
  std::size_t differing = 0, moved = 0, worst = 0, worst_moved = 0, moved_from = 0;
  double worst_ratio = 0, worst_moved_ratio = 0;
  for (std::size_t bone = 1; bone < core::kBoneCount; ++bone) {
    const double* sent = &v[bone * kBlockSize];
    const double ratio = offset_distance(sent, bone) / allowed_distance(bone);
    if (ratio <= 1) continue;
    ++differing;
    if (ratio > worst_ratio) worst_ratio = ratio, worst = bone;
    const std::size_t owner = bone_with_offset(sent, bone);
    if (owner == core::kBoneCount) continue;
    ++moved;
    if (ratio > worst_moved_ratio)
      worst_moved_ratio = ratio, worst_moved = bone, moved_from = owner;
  }
  if (differing == 0) return;
  const std::string line = "line " + std::to_string(frame.line) + ": " + std::to_string(differing) +
                           " of " + std::to_string(core::kBoneCount - 1) + " bones";
  // Another unit may make a few offsets land on others by chance; another
  // order makes most of the differing ones do.
  if (2 * moved >= differing) {
    warn("t-pose-offsets",
         "the bones seem to come in another order: a bone's position is another bone's T-pose "
         "offset; send the bones in the order of the table",
         line + " differ; " + block_text(worst_moved) + " holds " +
             std::string(core::bone_records[moved_from].name) + "'s offset " +
             triple(&core::t_pose_data[moved_from * kBlockSize]));
    return;
  }
  warn("t-pose-offsets",
       "bone positions differ from the T-pose offsets: a bone's position is its offset from its "
       "parent in centimetres, usually the T-pose's; check the bone order and the unit",
       line + ", most " + std::string(core::bone_records[worst].name) + " (block " +
           std::to_string(worst) + ") at " + triple(&v[worst * kBlockSize]) +
           ", its T-pose offset " + triple(&core::t_pose_data[worst * kBlockSize]));
}

void StreamLint::track_angles(const core::Frame& frame) {
  const auto& v = frame.values.numbers;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i % kBlockSize < 3 || !(std::fabs(v[i]) > largest_angle_)) continue;
    largest_angle_ = std::fabs(v[i]);
    largest_angle_index_ = i;
    largest_angle_line_ = frame.line;
  }
}

// In degrees even the T-pose has angles of 20; radians never pass pi.
void StreamLint::judge_radians() {
  if (body_frames_ == 0 || warned_about("radians")) return;
  constexpr double kPi = std::numbers::pi;
  if (largest_angle_ > kPi + 1e-6 || largest_angle_ < 0.01) return;
  warn("radians", "the angles look like radians: the plug-in reads degrees (multiply by 180/pi)",
       "no angle of " + std::to_string(body_frames_) + " body frames exceeds pi; the largest is " +
           number(largest_angle_) + ", " + element_text(largest_angle_index_) + " at line " +
           std::to_string(largest_angle_line_));
}

void StreamLint::check_gap(KindTimes& times, const core::Frame& frame, double now) {
  const char* kind = times.kind;
  ++times.count;
  if (!times.first) times.first = now;
  if (times.last && now - *times.last > kGapSeconds)
    warn("gaps",
         std::string("the frames stop for a while: the host holds the last pose meanwhile, and "
                     "a capture records none; a server should write at the capture's own pace"),
         "no " + std::string(kind) + " frame for " + number(now - *times.last) +
             " s between lines " + std::to_string(times.last_line) + " and " +
             std::to_string(frame.line));
  times.last = now;
  times.last_line = frame.line;
}

namespace {

// Shared by the two rate checks below. Both also warn under the same name, so a run reports its
// frame rate once at most.
const std::string kTooFast =
    "more frames a second than any capture device sends (at most " +
    std::to_string(static_cast<int>(StreamLint::kMaxDeviceRate)) +
    "): the plug-in applies every one, so the avatar plays fast; write at the capture's own pace";

}  // namespace

void StreamLint::on_rates(double body_fps, double face_fps) {
  const double fastest = std::max(body_fps, face_fps);
  if (fastest <= kMaxDeviceRate) return;
  // On a tie the body is named.
  warn("frame-rate", kTooFast,
       std::to_string(std::lround(fastest)) + " " + (body_fps >= face_fps ? "body" : "face") +
           " frames in the last second");
}

// More frames than a device sends in a second, in less than a second.
void StreamLint::judge_whole_rate(const KindTimes& times) {
  // For 300 frames within 0.4 s no tick may have come, so the total count stands in for the rate.
  if (times.count <= kMaxDeviceRate || !times.first) return;
  const double span = *times.last - *times.first;
  if (span >= 1.0) return;  // the ticks judged it
  warn("frame-rate", kTooFast,
       std::to_string(times.count) + " " + times.kind + " frames in " + number(span) + " s");
}

void StreamLint::on_drop(const core::Drop& drop) {
  note_line(drop.line, core::starts_with_byte_order_mark(drop.text));
  if (drop.reason.cause == core::DropCause::Utf16)
    warn("utf-16",
         "the server writes UTF-16 text, so the plug-in drops every line and applies nothing: "
         "write UTF-8 (Python: encoding \"utf-8\", not \"utf-16\"; .NET: Encoding.UTF8, not "
         "Encoding.Unicode)",
         "line " + std::to_string(drop.line) + " starts with " + hex_bytes(drop.text, 6) +
             ": every other byte is NUL");
}

void StreamLint::on_silence(double seconds_without_frame) {
  if (seconds_without_frame < kStallSeconds) return;
  warn("stall",
       "the link stays open but no frame comes: the host holds the last pose meanwhile, and a "
       "capture records none; a server should write at the capture's own pace, and close the "
       "link when it stops",
       "no frame for " + number(seconds_without_frame, std::chars_format::fixed, 1) +
           " s; the link is still open");
}

void StreamLint::finish() {
  if (marked_line_ && !warned_about("byte-order-mark")) judge_byte_order_mark(std::nullopt, false);
  if (body_frames_ < kFramesForRadians) judge_radians();
  judge_whole_rate(body_times_);
  judge_whole_rate(face_times_);
}

}  // namespace orvinta::probe
