// One line into one frame: the frame and its values as the bridge reads
// them, and the decoder that parses a line with simdjson when the quick reader
// declined it (stream_decoder.h tells the whole way a line is read). Pure: a
// line in, a frame out; no Python and no widgets.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/drop_reason.h"
#include "core/frame_kind.h"

namespace orvinta::core {

// A frame's "values" as the bridge reads them.
struct FrameValues {
  bool present = false;   // the key "values" exists
  bool is_array = false;  // ...and holds an array
  // One entry per array element: the number as a double, or NaN for anything
  // that is not a finite number (text, null, true, false, array, object).
  std::vector<double> numbers;
};

// A value as the frame steps see it: a finite number as it is; anything
// else (infinite, or not a number at all) as NaN.
inline double frame_number(double value) {
  return std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN();
}
inline constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
// Doubles below this size round to a finite float; casting a larger one is
// undefined, so the body step refuses an angle that does not fit.
inline constexpr double kFloatLimit =
    static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;

struct Frame {
  FrameKind kind = FrameKind::Body;
  FrameValues values;
  // Where it came from, for a report when a frame step refuses it: the line's
  // number and bytes (lent while the frame is handled).
  std::uint64_t line = 0;
  std::string_view text;
};

enum class LineStatus {
  Frame,     // an object with a "type" key
  NotFrame,  // exactly one JSON value, but not such an object
  Invalid,   // not exactly one JSON value (or not UTF-8)
};

// Buffers that a longer line made grow are given back once it is done.
inline constexpr std::size_t kKeptBufferBytes = 64 << 10;

// Parses one line as one frame. Returns false (the line is dropped) unless the
// line holds exactly one valid JSON value (whitespace around it allowed, UTF-8
// validated) that is an object with a "type" key. Reuses its buffers between
// lines, but gives back what a line over kKeptBufferBytes made them grow to.
class FrameDecoder {
 public:
  FrameDecoder();
  ~FrameDecoder();
  FrameDecoder(const FrameDecoder&) = delete;
  FrameDecoder& operator=(const FrameDecoder&) = delete;

  bool decode(std::string_view line, Frame& out);
  // Like decode, telling a finished non-frame value apart from broken bytes.
  // `out` holds a frame only for LineStatus::Frame; otherwise its values are
  // left in no particular state.
  LineStatus read_line(std::string_view line, Frame& out);
  // Why a line was not a frame; nothing when it is one. Parses again: for
  // lines that already failed.
  std::optional<DropReason> refusal(std::string_view line);
  // Bytes held in the parser's buffers between lines.
  std::size_t retained_bytes() const;

 private:
  LineStatus read_parsed(std::string_view line, Frame& out);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvinta::core
