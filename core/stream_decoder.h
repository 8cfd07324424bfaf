// Turns the data items of the TCP client into frames. Pure: bytes in, frames out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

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

  // Decodes one data item; calls `on_frame` once per good frame, in order.
  void feed(std::span<const std::uint8_t> item, const FrameHandler& on_frame);
  // Forgets the kept part of a line: the next item starts a new line.
  void reset();
  std::size_t partial_size() const { return partial_.size(); }
  // Bytes held in the decoder's buffers between items.
  std::size_t retained_bytes() const;

 private:
  void handle_line(std::string_view line, const FrameHandler& on_frame);
  void finish_partial(std::string_view first_line, const FrameHandler& on_frame);
  void extend_partial(std::string_view bytes, const FrameHandler& on_frame);
  void read_ended_value(const FrameHandler& on_frame);
  void deliver(const FrameHandler& on_frame);
  void release_partial();
  void drop_partial();

  FrameDecoder decoder_;
  Frame frame_;
  std::string partial_;
  LineScanner scanner_;  // what partial_ says so far
};

}  // namespace orvinta::stream
