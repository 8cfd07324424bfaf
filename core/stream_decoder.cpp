#include "core/stream_decoder.h"

namespace orvinta::stream {
namespace {

// A frame is an object, so a line can only be complete once it ends in '}'
// (blanks after it allowed); this spares a parse of most cut-off lines.
bool may_be_complete_object(std::string_view bytes) {
  auto last = bytes.find_last_not_of(" \t\r\n");
  return last != std::string_view::npos && bytes[last] == '}';
}

}  // namespace

void StreamDecoder::feed(std::span<const std::uint8_t> item, const FrameHandler& on_frame) {
  // Cut at line-feed bytes before anything looks at UTF-8, so a character cut
  // at the item's end waits in the partial line for its other half.
  std::string_view rest(reinterpret_cast<const char*>(item.data()), item.size());
  auto lf = rest.find('\n');
  if (lf == std::string_view::npos) {
    extend_partial(rest, on_frame);
    return;
  }
  finish_partial(rest.substr(0, lf), on_frame);
  rest.remove_prefix(lf + 1);
  while ((lf = rest.find('\n')) != std::string_view::npos) {
    handle_line(rest.substr(0, lf), on_frame);
    rest.remove_prefix(lf + 1);
  }
  extend_partial(rest, on_frame);
}

void StreamDecoder::handle_line(std::string_view line, const FrameHandler& on_frame) {
  if (!line.empty() && decoder_.decode(line, frame_)) on_frame(frame_);
}

void StreamDecoder::finish_partial(std::string_view first_line, const FrameHandler& on_frame) {
  if (partial_.empty()) {
    handle_line(first_line, on_frame);
    return;
  }
  partial_.append(first_line);
  bool joined = decoder_.decode(partial_, frame_);
  drop_partial();
  // The kept bytes were not the start of this line after all (a lost item,
  // a garbled tail): the line may still be whole on its own.
  if (joined)
    on_frame(frame_);
  else
    handle_line(first_line, on_frame);
}

void StreamDecoder::extend_partial(std::string_view bytes, const FrameHandler& on_frame) {
  if (bytes.empty()) return;
  partial_.append(bytes);
  if (may_be_complete_object(partial_)) {
    switch (decoder_.read_line(partial_, frame_)) {
      case LineStatus::Frame:
        drop_partial();
        on_frame(frame_);
        return;
      case LineStatus::NotFrame:  // finished, and no more bytes can make it a frame
        drop_partial();
        return;
      case LineStatus::Invalid:
        break;
    }
  }
  if (partial_.size() > kMaxPartialLine) drop_partial();
}

void StreamDecoder::drop_partial() {
  partial_.clear();
  // A huge item without a line feed must not pin its memory for good.
  if (partial_.capacity() > 2 * kMaxPartialLine) partial_.shrink_to_fit();
}

}  // namespace orvinta::stream
