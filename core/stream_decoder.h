// Turns the data items of the TCP client into frames. Pure: bytes in, frames out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/drop_reason.h"
#include "core/frame_decoder.h"
#include "core/line_scanner.h"

namespace orvinta::stream {

// Turns the data items of the TCP client into frames, keeping the part of a
// line that an item's end cut off until the next item completes it.
class StreamDecoder {
 public:
  static constexpr std::size_t kMaxPartialLine = 1 << 20;  // 1 MiB
  // Buffers that a longer line made grow are given back once it is done.
  static constexpr std::size_t kKeptBufferBytes = 64 << 10;
  // The frame is the decoder's own, lent for the call: a step may work on its
  // values in place.
  using FrameHandler = std::function<void(Frame&)>;
  // Once per line that gave no frame, when its line feed arrives.
  using DropHandler = std::function<void(const Drop&)>;

  // Decodes one data item; calls `on_frame` once per good frame, in order.
  void feed(std::span<const std::uint8_t> item, const FrameHandler& on_frame);
  void feed(std::span<const std::uint8_t> item, const FrameHandler& on_frame,
            const DropHandler& on_drop);
  // The stream has ended: a kept line that never got its line feed is
  // reported and forgotten; the lines stay counted until reset().
  void finish(const DropHandler& on_drop);
  // Forgets the kept part of a line: the next item starts line 1.
  void reset();
  std::size_t partial_size() const { return partial_.size(); }
  // Line feeds seen since the start.
  std::uint64_t lines_ended() const { return lines_; }
  // Bytes held in the decoder's buffers between items.
  std::size_t retained_bytes() const;

 private:
  struct Handlers {
    const FrameHandler& on_frame;
    const DropHandler& on_drop;
  };
  // The first fault found in the line being read, kept until its line feed.
  struct Fault {
    DropReason reason;
    std::string text;
  };

  void handle_line(std::string_view line, const Handlers& handlers);
  void finish_partial(std::string_view first_line, const Handlers& handlers);
  void extend_partial(std::string_view bytes, const Handlers& handlers);
  void read_ended_value(const Handlers& handlers, bool joined);
  void deliver(std::string_view text, const Handlers& handlers, bool joined = false);
  void note_fault(const DropReason& reason, std::string_view text);
  void note_refusal(std::string_view text);
  void note_broken_line(std::string_view start);
  void end_line(const Handlers& handlers);
  void release_partial();
  void drop_partial();

  FrameDecoder decoder_;
  Frame frame_;
  std::string partial_;
  LineScanner scanner_;      // what partial_ says so far
  std::uint64_t lines_ = 0;  // lines ended since the start
  bool line_gave_frame_ = false;
  std::optional<Fault> fault_;
};

}  // namespace orvinta::stream
