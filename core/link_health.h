// A link's health since it last came up: frame rates over the last second,
// lines dropped and the last drop, time since the last frame. Pure: the caller
// passes the time in (seconds on any steady clock), so the panel and the
// stream probe count alike and tests need no clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "core/drop_reason.h"
#include "core/frame_decoder.h"

namespace orvinta::core {

struct LinkStats {
  long body_frames = 0;
  long face_frames = 0;
  long dropped_lines = 0;
  std::string last_drop;  // "line 1204: 353 values, 354 expected"; empty when none
  // Frames the host's device refused: the stream was sound, the host was not.
  long host_refused_frames = 0;
  std::string last_host_refusal;  // "line 88: host refused the frame: RuntimeError: ..."
  double body_fps = 0;
  double face_fps = 0;
  std::optional<double> seconds_since_frame;  // none before the first frame
  double seconds_silent = 0;  // since the last frame, or since the link came up before one
  long recent_drops = 0;      // lines dropped within the rate window
  // Bytes received since the last line end, while they keep arriving and no
  // line end came for a rate window; 0 otherwise.
  std::size_t unended_line_bytes = 0;
};

class LinkHealth {
 public:
  static constexpr double kRateWindow = 1.0;  // seconds

  // The link came up: everything counts from zero.
  void reset(double now) {
    *this = LinkHealth{};
    came_up_ = now;
  }
  // A frame that was not dropped (one that came before an avatar was chosen counts).
  void count_frame(FrameKind kind, double now);
  // Without a time the drop counts, but not among the recent ones.
  void count_drop(const Drop& drop);
  void count_drop(const Drop& drop, double now);
  // A sound frame the host's device refused; `error` is the host's error text,
  // of which only the first line is kept.
  void count_host_refusal(std::uint64_t line, std::string_view error, double now);
  // Each data item as it arrives: the bytes after its last line end begin
  // or continue a line that no line end closed yet.
  void note_item(std::string_view item, double now);
  LinkStats stats(double now) const;

 private:
  struct Kind {
    long total = 0;
    std::deque<double> recent;  // arrival times within the rate window, oldest first
    void count(double now);
    double rate(double now) const;
  };

  Kind body_, face_;
  long dropped_ = 0;
  std::deque<double> recent_drops_;  // times within the rate window, oldest first
  std::string last_drop_;
  long host_refused_ = 0;
  std::string last_host_refusal_;
  struct UnendedLine {
    double since = 0;        // when its first byte came
    double last_growth = 0;  // when its last bytes came
    std::size_t bytes = 0;
  };
  std::optional<UnendedLine> unended_;
  std::optional<double> last_frame_;
  std::optional<double> last_arrival_;  // of any frame, refused by the host or not
  double came_up_ = 0;
};

}  // namespace orvinta::core
