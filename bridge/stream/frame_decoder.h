// Cutting the received bytes into lines and lines into frames. Pure: bytes in,
// frames out; no Python and no widgets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvinta::stream {

enum class FrameKind { Face, Body };  // "type" "bs" is a face frame, anything else a body frame

// A frame's "values" as the bridge reads them.
struct FrameValues {
  bool present = false;   // the key "values" exists
  bool is_array = false;  // ...and holds an array
  // One entry per array element: the number as a double, or NaN for anything
  // that is not a finite number (text, null, true, false, array, object).
  std::vector<double> numbers;
};

struct Frame {
  FrameKind kind = FrameKind::Body;
  FrameValues values;
};

enum class LineStatus {
  Frame,     // an object with a "type" key
  NotFrame,  // exactly one JSON value, but not such an object
  Invalid,   // not exactly one JSON value (or not UTF-8)
};

// Parses one line as one frame. Returns false (the line is dropped) unless the
// line holds exactly one valid JSON value (whitespace around it allowed, UTF-8
// validated) that is an object with a "type" key. Reuses its buffers between
// lines.
class FrameDecoder {
 public:
  FrameDecoder();
  ~FrameDecoder();
  FrameDecoder(const FrameDecoder&) = delete;
  FrameDecoder& operator=(const FrameDecoder&) = delete;

  bool decode(std::string_view line, Frame& out);
  // Like decode, telling a finished non-frame value apart from broken bytes;
  // `out` is written only for LineStatus::Frame.
  LineStatus read_line(std::string_view line, Frame& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Turns the data items of the TCP client into frames, keeping the part of a
// line that an item's end cut off until the next item completes it.
class StreamDecoder {
 public:
  static constexpr std::size_t kMaxPartialLine = 1 << 20;  // 1 MiB
  // The frame is the decoder's own, lent for the call: a step may work on its
  // values in place.
  using FrameHandler = std::function<void(Frame&)>;

  // Decodes one data item; calls `on_frame` once per good frame, in order.
  void feed(std::span<const std::uint8_t> item, const FrameHandler& on_frame);
  std::size_t partial_size() const { return partial_.size(); }

 private:
  void handle_line(std::string_view line, const FrameHandler& on_frame);
  void finish_partial(std::string_view first_line, const FrameHandler& on_frame);
  void extend_partial(std::string_view bytes, const FrameHandler& on_frame);
  void drop_partial();

  FrameDecoder decoder_;
  Frame frame_;
  std::string partial_;
};

}  // namespace orvinta::stream
