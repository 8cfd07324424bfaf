// Turns the data items of the TCP client into frames. Pure: bytes in, frames out.
//
// How a line is read. The server writes one JSON object per line; the host's
// client hands the bytes over in data items that may end anywhere. Five pieces
// take part, in this order:
//
//  1. StreamDecoder (here) cuts the items at line feeds, numbers the lines and
//     keeps the part of a line an item's end cut off until the next item.
//  2. LineScanner (line_scanner.h) follows such a cut line byte by byte, across
//     items, so that a line sent in many pieces is parsed once, when its value
//     may have ended, not once per piece; a line no bytes can mend is not
//     parsed again before its line feed.
//  3. read_plain_frame (plain_frame_reader.h), the quick reader, reads the
//     layout nearly every server writes ({"type": text, "values": [numbers]})
//     without building a document, its numbers converted by fast_float, which
//     spares nearly every frame the full parse. It gives exactly what the full
//     parse would, to the bit, or declines.
//  4. FrameDecoder::read_line (frame_decoder.h) parses a declined line with
//     simdjson, which validates the whole line; where simdjson refuses what
//     Python's json reads (huge numbers, lone surrogates, NaN, Infinity),
//     rewrite_refused_tokens (json_rewrite.h) rewrites those tokens in place
//     and the line gets a second parse, so such a line is not dropped.
//  5. FrameDecoder::refusal parses a line that gave no frame once more, to say
//     why (drop_reason.h). It is apart from step 4 so that the good lines pay
//     nothing for the reasons; it runs only for lines already dropped.
//
// A frame goes to the caller's handler; a line that gave none is reported once,
// with its number and reason, when its line feed arrives (or at finish()), and
// a line that grows past kMaxPartialLine as soon as it does.
//
// A line cut into many items gets the reason it would get whole: its bytes are
// kept up to its line feed. One exception: when the kept start of a frame
// (a "{" whose value never ended) and the next item's first line fail as one
// line, but that first line is a frame of its own, the start's end never came
// (the bytes were lost before the plug-in got them): the start is dropped and
// the frame is applied.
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

namespace orvinta::core {

// Turns the data items of the TCP client into frames, keeping the part of a
// line that an item's end cut off until the next item completes it.
class StreamDecoder {
 public:
  // A line longer than this (without its line feed) is dropped.
  static constexpr std::size_t kMaxPartialLine = 1 << 20;  // 1 MiB
  // The frame is the decoder's own, lent for the call: a step may work on its
  // values in place.
  using FrameHandler = std::function<void(Frame&)>;
  // Once per line that gave no frame: when its line feed arrives, or when it
  // grows past kMaxPartialLine.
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
  // Bytes fed since the last line feed (since the start before one), the
  // skipped rest of a line over the bound included.
  std::uint64_t bytes_since_line_feed() const { return bytes_since_line_feed_; }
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
  bool apply_after_cut_start(std::size_t start_size, std::string_view first_line,
                             const Handlers& handlers);
  void extend_partial(std::string_view bytes, const Handlers& handlers);
  void read_ended_value(const Handlers& handlers);
  void report_overlong(std::string_view bytes, const Handlers& handlers);
  void deliver(std::string_view text, const Handlers& handlers);
  void note_fault(const DropReason& reason, std::string_view text);
  void note_refusal(std::string_view text);
  void end_line(const Handlers& handlers);
  void start_line();
  void drop_partial();

  FrameDecoder decoder_;
  Frame frame_;
  // The line's bytes since its start, or since the frame it already gave.
  std::string partial_;
  LineScanner scanner_;      // what partial_ says so far
  std::uint64_t lines_ = 0;  // lines ended since the start
  std::uint64_t bytes_since_line_feed_ = 0;
  // Of the line being read:
  bool overlong_ = false;  // reported past the bound; the rest up to its line feed is skipped
  bool line_gave_frame_ = false;
  std::optional<Fault> fault_;
};

}  // namespace orvinta::core
