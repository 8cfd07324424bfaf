// Common mistakes of a capture server that the plug-in's decoding lets pass or
// reports only as a bare drop: each is warned about once, with the evidence.
// Warnings only report: they never change what is counted or applied. Pure:
// the caller passes the time in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/drop_reason.h"
#include "core/frame_decoder.h"

namespace orvinta::probe {

struct LintWarning {
  std::string name;      // "byte-order-mark", "radians", ...: stable, for scripts
  std::string text;      // what seems wrong and what to do
  std::string evidence;  // what in the stream shows it
};

class StreamLint {
 public:
  // No capture device sends more frames of a kind in a second.
  static constexpr double kMaxDeviceRate = 240;
  // A pause longer than this between frames of a kind is a gap.
  static constexpr double kGapSeconds = 0.5;
  // Body frames looked at before angles are judged as radians.
  static constexpr long kFramesForRadians = 60;
  // An open link without a frame for this long has stalled.
  static constexpr double kStallSeconds = 3.0;

  using Sink = std::function<void(const LintWarning&)>;
  explicit StreamLint(Sink sink) : sink_(std::move(sink)) {}

  // Every frame decoded, also one whose values the plug-in would refuse.
  void on_frame(const core::Frame& frame, double now);
  void on_drop(const core::Drop& drop);
  // Once a second: the rates of the last second. A stream shorter than that
  // is judged on its whole length at finish().
  void on_rates(double body_fps, double face_fps);
  // Often, while the link is open: the time since the last frame (or since
  // the link came up, before the first).
  void on_silence(double seconds_without_frame);
  // The stream ended: what needed more frames is judged now.
  void finish();
  const std::vector<std::string>& warned() const { return warned_; }

 private:
  struct KindTimes {
    const char* kind;
    std::optional<double> first = {}, last = {};
    std::uint64_t last_line = 0;
    long count = 0;
  };
  void warn(std::string name, std::string text, std::string evidence);
  bool warned_about(std::string_view name) const;
  void note_line(std::uint64_t line, bool starts_with_mark);
  void judge_byte_order_mark(std::optional<std::uint64_t> next_line, bool next_has_mark);
  void check_t_pose_offsets(const core::Frame& frame);
  void track_angles(const core::Frame& frame);
  void judge_radians();
  void check_gap(KindTimes& times, const core::Frame& frame, double now);
  void judge_whole_rate(const KindTimes& times);

  Sink sink_;
  std::vector<std::string> warned_;
  // The first line that began with a byte-order mark, until the next line shows
  // whether every line does.
  std::optional<std::uint64_t> marked_line_;
  long body_frames_ = 0;
  double largest_angle_ = 0;
  std::size_t largest_angle_index_ = 0;
  std::uint64_t largest_angle_line_ = 0;
  KindTimes body_times_{"body"}, face_times_{"face"};
};

}  // namespace orvinta::probe
