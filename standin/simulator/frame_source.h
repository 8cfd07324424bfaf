// Where a client's frames come from. Every client gets its own source, so
// every client sees the stream from its start.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "simulator/line_kind.h"
#include "simulator/recorded_stream.h"

namespace orvinta::sim {

struct TimedFrame {
  double time_s;  // when it is due, from the client's start
  LineKind kind;
  std::string line;  // without its line feed
};

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // The next frame in time order; nullopt once the take has ended.
  virtual std::optional<TimedFrame> next() = 0;
};

using SourceFactory = std::function<std::unique_ptr<FrameSource>()>;

// One kind of frame at a steady rate: frame i is due at i / rate.
struct Track {
  LineKind kind;
  double rate;                                                           // 0 turns the track off
  std::function<std::optional<std::string>(std::uint64_t index)> frame;  // nullopt: the end
};

// Interleaves tracks by due time (earlier track first on a tie); ends when any
// track ends.
class MergedSource final : public FrameSource {
 public:
  explicit MergedSource(std::vector<Track> tracks);
  std::optional<TimedFrame> next() override;

 private:
  std::vector<Track> tracks_;
  std::vector<std::uint64_t> next_index_;
};

// Replays recorded lines in their order, evenly spaced at `rate` lines a second.
class ReplaySource final : public FrameSource {
 public:
  ReplaySource(std::shared_ptr<const std::vector<RecordedLine>> lines, double rate, bool loop);
  std::optional<TimedFrame> next() override;

 private:
  std::shared_ptr<const std::vector<RecordedLine>> lines_;
  double rate_;
  bool loop_;
  std::uint64_t index_ = 0;
};

}  // namespace orvinta::sim
