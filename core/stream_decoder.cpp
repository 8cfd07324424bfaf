#include "core/stream_decoder.h"

namespace orvinta::stream {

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

void StreamDecoder::reset() {
  drop_partial();
}

std::size_t StreamDecoder::retained_bytes() const {
  return partial_.capacity() + frame_.values.numbers.capacity() * sizeof(double) +
         decoder_.retained_bytes();
}

void StreamDecoder::handle_line(std::string_view line, const FrameHandler& on_frame) {
  if (!line.empty() && decoder_.decode(line, frame_)) deliver(on_frame);
}

void StreamDecoder::finish_partial(std::string_view first_line, const FrameHandler& on_frame) {
  if (scanner_.at_line_start() || scanner_.verdict() == LineScanner::Verdict::Broken) {
    drop_partial();
    handle_line(first_line, on_frame);
    return;
  }
  partial_.append(first_line);
  bool joined = decoder_.decode(partial_, frame_);
  drop_partial();
  // The kept bytes were not the start of this line after all (a lost item,
  // a garbled tail): the line may still be whole on its own.
  if (joined)
    deliver(on_frame);
  else
    handle_line(first_line, on_frame);
}

void StreamDecoder::extend_partial(std::string_view bytes, const FrameHandler& on_frame) {
  if (bytes.empty()) return;
  switch (scanner_.scan(bytes)) {
    case LineScanner::Verdict::Unfinished:
      partial_.append(bytes);
      if (partial_.size() > kMaxPartialLine) drop_partial();
      return;
    case LineScanner::Verdict::MayBeComplete:
      partial_.append(bytes);
      read_ended_value(on_frame);
      return;
    case LineScanner::Verdict::Broken:
      // Nothing can mend the line: its bytes up to the line feed are not kept.
      release_partial();
      return;
  }
}

// The line's value has ended at this item's end; only blanks may follow.
void StreamDecoder::read_ended_value(const FrameHandler& on_frame) {
  switch (decoder_.read_line(partial_, frame_)) {
    case LineStatus::Frame:
      drop_partial();
      deliver(on_frame);
      return;
    case LineStatus::NotFrame:  // finished, and no more bytes can make it a frame
      drop_partial();
      return;
    case LineStatus::Invalid:
      scanner_.mark_broken();
      release_partial();
      return;
  }
}

void StreamDecoder::deliver(const FrameHandler& on_frame) {
  on_frame(frame_);
  auto& numbers = frame_.values.numbers;
  if (numbers.capacity() * sizeof(double) > kKeptBufferBytes) numbers = {};
}

// Gives the kept bytes back; the scanner keeps its place in the line.
void StreamDecoder::release_partial() {
  partial_.clear();
  // A huge line must not pin its memory for good.
  if (partial_.capacity() > kKeptBufferBytes) std::string().swap(partial_);
}

void StreamDecoder::drop_partial() {
  release_partial();
  scanner_.reset();
}

}  // namespace orvinta::stream
