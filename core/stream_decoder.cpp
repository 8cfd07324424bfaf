#include "core/stream_decoder.h"

#include "core/json_blank.h"

namespace orvinta::stream {

void StreamDecoder::feed(std::span<const std::uint8_t> item, const FrameHandler& on_frame) {
  static const DropHandler ignore_drops = [](const Drop&) {};
  feed(item, on_frame, ignore_drops);
}

void StreamDecoder::feed(std::span<const std::uint8_t> item, const FrameHandler& on_frame,
                         const DropHandler& on_drop) {
  const Handlers handlers{on_frame, on_drop};
  // Cut at line-feed bytes before anything looks at UTF-8, so a character cut
  // at the item's end waits in the partial line for its other half.
  std::string_view rest(reinterpret_cast<const char*>(item.data()), item.size());
  auto lf = rest.find('\n');
  if (lf == std::string_view::npos) {
    extend_partial(rest, handlers);
    return;
  }
  finish_partial(rest.substr(0, lf), handlers);
  end_line(handlers);
  rest.remove_prefix(lf + 1);
  while ((lf = rest.find('\n')) != std::string_view::npos) {
    handle_line(rest.substr(0, lf), handlers);
    end_line(handlers);
    rest.remove_prefix(lf + 1);
  }
  extend_partial(rest, handlers);
}

void StreamDecoder::finish(const DropHandler& on_drop) {
  if (first_non_json_blank(partial_) != std::string_view::npos)
    note_fault(DropReason{DropCause::CutOff}, partial_);
  if (fault_ && !line_gave_frame_) on_drop(Drop{lines_ + 1, fault_->reason, fault_->text});
  drop_partial();
  line_gave_frame_ = false;
  fault_.reset();
}

void StreamDecoder::reset() {
  drop_partial();
  lines_ = 0;
  line_gave_frame_ = false;
  fault_.reset();
}

std::size_t StreamDecoder::retained_bytes() const {
  return partial_.capacity() + frame_.values.numbers.capacity() * sizeof(double) +
         decoder_.retained_bytes();
}

void StreamDecoder::handle_line(std::string_view line, const Handlers& handlers) {
  if (line.empty()) return;
  if (decoder_.decode(line, frame_))
    deliver(line, handlers);
  else
    note_refusal(line);
}

void StreamDecoder::finish_partial(std::string_view first_line, const Handlers& handlers) {
  if (scanner_.at_line_start() || scanner_.verdict() == LineScanner::Verdict::Broken) {
    drop_partial();
    handle_line(first_line, handlers);
    return;
  }
  partial_.append(first_line);
  if (decoder_.decode(partial_, frame_)) {
    deliver(partial_, handlers, true);
    drop_partial();
    return;
  }
  // The kept start and this item's bytes make no line. When these bytes begin
  // inside a frame, what came between the two was lost on the way.
  const DropReason lost = blame_lost_start(DropReason{DropCause::NotJson}, first_line);
  if (lost.cause == DropCause::StartsInsideFrame)
    note_fault(lost, first_line);
  else
    note_refusal(partial_);
  drop_partial();
  // The kept bytes were not the start of this line after all (a lost item,
  // a garbled tail): the line may still be whole on its own.
  handle_line(first_line, handlers);
}

void StreamDecoder::extend_partial(std::string_view bytes, const Handlers& handlers) {
  if (bytes.empty()) return;
  switch (scanner_.scan(bytes)) {
    case LineScanner::Verdict::Unfinished:
      partial_.append(bytes);
      if (partial_.size() > kMaxPartialLine) {
        note_fault(DropReason{DropCause::LineTooLong}, partial_);
        drop_partial();
      }
      return;
    case LineScanner::Verdict::MayBeComplete: {
      const bool joined = !partial_.empty();
      partial_.append(bytes);
      read_ended_value(handlers, joined);
      return;
    }
    case LineScanner::Verdict::Broken:
      // Nothing can mend the line: its bytes up to the line feed are not kept.
      if (!fault_) note_broken_line(partial_.append(bytes));
      release_partial();
      return;
  }
}

// The line's value has ended at this item's end; only blanks may follow.
void StreamDecoder::read_ended_value(const Handlers& handlers, bool joined) {
  switch (decoder_.read_line(partial_, frame_)) {
    case LineStatus::Frame:
      deliver(partial_, handlers, joined);
      drop_partial();
      return;
    case LineStatus::NotFrame:  // finished, and no more bytes can make it a frame
      note_refusal(partial_);
      drop_partial();
      return;
    case LineStatus::Invalid:
      note_refusal(partial_);
      scanner_.mark_broken();
      release_partial();
      return;
  }
}

void StreamDecoder::deliver(std::string_view text, const Handlers& handlers, bool joined) {
  line_gave_frame_ = true;
  frame_.line = lines_ + 1;
  frame_.text = text;
  frame_.joined = joined;
  handlers.on_frame(frame_);
  auto& numbers = frame_.values.numbers;
  if (numbers.capacity() * sizeof(double) > kKeptBufferBytes) numbers = {};
}

// The first fault of a line is the one reported.
void StreamDecoder::note_fault(const DropReason& reason, std::string_view text) {
  if (!fault_) fault_ = Fault{reason, std::string(text.substr(0, kDropTextBytes))};
}

void StreamDecoder::note_refusal(std::string_view text) {
  if (fault_) return;
  // A line that failed to decode has a reason; the fallback only guards the report.
  const auto reason = decoder_.refusal(text).value_or(DropReason{DropCause::NotJson});
  note_fault(blame_lost_start(reason, text), text);
}

// The line's start as far as the scanner found it broken.
void StreamDecoder::note_broken_line(std::string_view start) {
  if (!scanner_.value_ended()) {
    // A close without an open: often the tail of a frame whose start was lost.
    note_fault(blame_lost_start(DropReason{DropCause::NotJson}, start), start);
    return;
  }
  // Something follows a value that ended: if that value is sound, there are two.
  const auto first_value = start.substr(0, LineScanner::first_value_length(start));
  const auto first_fault = decoder_.refusal(first_value);
  const bool sound = !first_fault || first_fault->cause == DropCause::NotObject ||
                     first_fault->cause == DropCause::NoType;
  note_fault(sound ? DropReason{DropCause::NotOneValue} : *first_fault, start);
}

// A line that gave a frame is not dropped, whatever else it held.
void StreamDecoder::end_line(const Handlers& handlers) {
  ++lines_;
  const bool dropped = fault_ && !line_gave_frame_;
  line_gave_frame_ = false;
  if (!dropped) {
    fault_.reset();
    return;
  }
  const Fault fault = std::move(*fault_);
  fault_.reset();
  handlers.on_drop(Drop{lines_, fault.reason, fault.text});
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
