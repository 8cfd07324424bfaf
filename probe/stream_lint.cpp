#include "probe/stream_lint.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <system_error>

#include "core/expression_tables.h"
#include "core/skeleton_tables.h"

namespace orvinta::probe {
namespace {

using tables::kBlockSize;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A bone's position may stray this far from its T-pose offset: a share of the
// offset's length, and a little more for the shortest bones.
constexpr double kOffsetShare = 0.5, kOffsetSlackCm = 1.0;

// printf's "%.4g" in the C locale, whatever locale the probe runs in.
std::string number(double value) {
  char text[32];
  const auto [end, ec] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4);
  return std::string(text, ec == std::errc{} ? end : text);
}

std::string triple(const double* v) {
  return "(" + number(v[0]) + ", " + number(v[1]) + ", " + number(v[2]) + ")";
}

// "rightarm, rotation about z": the element's bone and axis, as drop reasons say it.
std::string element_text(std::size_t index) {
  const std::string reason = stream::describe(stream::DropReason{
      .cause = stream::DropCause::NotNumber,
      .index = index,
      .element = stream::DropReason::Element::BodyValue});
  const auto open = reason.find('(');
  return open == std::string::npos ? reason : reason.substr(open + 1, reason.size() - open - 2);
}

// The text of the line's "type", read loosely from its bytes.
std::string type_text(std::string_view line) {
  const auto key = line.find("\"type\"");
  if (key == std::string_view::npos) return {};
  const auto open = line.find('"', line.find(':', key));
  const auto close = open == std::string_view::npos ? open : line.find('"', open + 1);
  if (close == std::string_view::npos) return {};
  return std::string(line.substr(open + 1, close - open - 1));
}

}  // namespace

void StreamLint::warn(std::string name, std::string text, std::string evidence) {
  if (warned_about(name)) return;
  warned_.push_back(name);
  sink_(LintWarning{std::move(name), std::move(text), std::move(evidence)});
}

bool StreamLint::warned_about(std::string_view name) const {
  return std::find(warned_.begin(), warned_.end(), name) != warned_.end();
}

void StreamLint::on_bytes(std::span<const std::uint8_t> bytes) {
  if (first_bytes_.size() >= kByteOrderMark.size()) return;
  for (std::size_t i = 0; i < bytes.size() && first_bytes_.size() < kByteOrderMark.size(); ++i)
    first_bytes_ += static_cast<char>(bytes[i]);
  if (first_bytes_ == kByteOrderMark)
    warn("byte-order-mark",
         "the stream starts with a UTF-8 byte-order mark, so the plug-in drops the first line as "
         "not JSON: write UTF-8 without one (Python: encoding \"utf-8\", not \"utf-8-sig\")",
         "the first bytes are EF BB BF");
}

void StreamLint::on_frame(const stream::Frame& frame, double now) {
  if (frame.kind == stream::FrameKind::Face) {
    check_gap(face_times_, frame, now);
    return;
  }
  check_gap(body_times_, frame, now);
  if (frame.values.numbers.size() == tables::kExpressionCount)
    warn("face-type",
         "a frame of a face's " + std::to_string(tables::kExpressionCount) +
             " values came as a body frame: face frames are \"type\":\"bs\"",
         "line " + std::to_string(frame.line) + " has \"type\":\"" + type_text(frame.text) +
             "\"");
  if (frame.values.numbers.size() != tables::kBodyValueCount) return;
  ++body_frames_;
  check_t_pose_offsets(frame);
  track_angles(frame);
  if (body_frames_ == kFramesForRadians) judge_radians();
}

// Every bone but the hips carries its offset from its parent: the T-pose's,
// unless the skeleton differs. Far off means another bone order or unit.
void StreamLint::check_t_pose_offsets(const stream::Frame& frame) {
  if (warned_about("t-pose-offsets")) return;
  const auto& v = frame.values.numbers;
  std::size_t differing = 0, worst = 0;
  double worst_ratio = 0;
  for (std::size_t bone = 1; bone < tables::kBoneCount; ++bone) {
    const double* sent = &v[bone * kBlockSize];
    const double* rest = &tables::t_pose_data[bone * kBlockSize];
    const double length = std::hypot(rest[0], rest[1], rest[2]);
    const double off = std::hypot(sent[0] - rest[0], sent[1] - rest[1], sent[2] - rest[2]);
    const double allowed = kOffsetShare * length + kOffsetSlackCm;
    if (off <= allowed) continue;
    ++differing;
    if (off / allowed > worst_ratio) worst_ratio = off / allowed, worst = bone;
  }
  if (differing == 0) return;
  const std::string name(tables::bone_records[worst].name);
  warn("t-pose-offsets",
       "bone positions differ from the T-pose offsets: a bone's position is its offset from its "
       "parent in centimetres, usually the T-pose's; check the bone order and the unit",
       "line " + std::to_string(frame.line) + ": " + std::to_string(differing) + " of " +
           std::to_string(tables::kBoneCount - 1) + " bones, most " + name + " (block " +
           std::to_string(worst) + ") at " + triple(&v[worst * kBlockSize]) +
           ", its T-pose offset " + triple(&tables::t_pose_data[worst * kBlockSize]));
}

void StreamLint::track_angles(const stream::Frame& frame) {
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
  warn("radians",
       "the angles look like radians: the plug-in reads degrees (multiply by 180/pi)",
       "no angle of " + std::to_string(body_frames_) + " body frames exceeds pi; the largest is " +
           number(largest_angle_) + ", " + element_text(largest_angle_index_) + " at line " +
           std::to_string(largest_angle_line_));
}

void StreamLint::check_gap(KindTimes& times, const stream::Frame& frame, double now) {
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

const std::string kTooFast =
    "more frames a second than any capture device sends (at most " +
    std::to_string(static_cast<int>(StreamLint::kMaxDeviceRate)) +
    "): the plug-in applies every one, so the avatar plays fast; write at the capture's own pace";

}  // namespace

void StreamLint::on_rates(double body_fps, double face_fps) {
  const double fastest = std::max(body_fps, face_fps);
  if (fastest <= kMaxDeviceRate) return;
  warn("frame-rate", kTooFast,
       std::to_string(std::lround(fastest)) + " " + (body_fps >= face_fps ? "body" : "face") +
           " frames in the last second");
}

// More frames than a device sends in a second, in less than a second.
void StreamLint::judge_whole_rate(const KindTimes& times) {
  if (times.count <= kMaxDeviceRate || !times.first) return;
  const double span = *times.last - *times.first;
  if (span >= 1.0) return;  // the ticks judged it
  warn("frame-rate", kTooFast,
       std::to_string(times.count) + " " + times.kind + " frames in " + number(span) + " s");
}

void StreamLint::on_drop(const stream::Drop& drop) {
  if (drop.text.substr(0, kByteOrderMark.size()) == kByteOrderMark && drop.line > 1)
    warn("byte-order-mark",
         "a line starts with a UTF-8 byte-order mark, so the plug-in drops it as not JSON: write "
         "UTF-8 without one",
         "line " + std::to_string(drop.line) + " starts with EF BB BF");
}

void StreamLint::finish() {
  if (body_frames_ < kFramesForRadians) judge_radians();
  judge_whole_rate(body_times_);
  judge_whole_rate(face_times_);
}

}  // namespace orvinta::probe
