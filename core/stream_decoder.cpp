#include "core/stream_decoder.h"

#include "core/json_blank.h"

namespace orvinta::stream {

void StreamDecoder::feed(std::span<const std::uint8_t> item, const FrameHandler& on_frame) {
  static const DropHandler ignore_drops = [](const Drop&) {};
  feed(item, on_frame, ignore_drops);
}

void StreamDecoder::feed(std::span<const std::uint8_t> item, const FrameHandler& on_frame,
                         const DropHandler& on_drop, ItemGap gap) {
  feed(item, on_frame, on_drop, GapQuestion([gap] { return gap; }));
}

void StreamDecoder::feed(std::span<const std::uint8_t> item, const FrameHandler& on_frame,
                         const DropHandler& on_drop, const GapQuestion& gap) {
  const Handlers handlers{on_frame, on_drop};
  gap_question_ = &gap;
  gap_unasked_ = !partial_.empty() && !overlong_;
  // Cut at line-feed bytes before anything looks at UTF-8, so a character cut
  // at the item's end waits in the partial line for its other half.
  std::string_view rest(reinterpret_cast<const char*>(item.data()), item.size());
  auto lf = rest.find('\n');
  if (lf == std::string_view::npos) {
    spans_discard();  // the line goes on: the next item's feed cannot ask of this gap
    extend_partial(rest, handlers);
    gap_question_ = nullptr;
    return;
  }
  finish_partial(rest.substr(0, lf), handlers);
  end_line(handlers);
  gap_unasked_ = false;  // the lines after the first begin in this item
  rest.remove_prefix(lf + 1);
  while ((lf = rest.find('\n')) != std::string_view::npos) {
    handle_line(rest.substr(0, lf), handlers);
    end_line(handlers);
    rest.remove_prefix(lf + 1);
  }
  extend_partial(rest, handlers);
  gap_question_ = nullptr;
}

bool StreamDecoder::frame_spans_discard() {
  return delivering_joined_ && spans_discard();
}

// Asks the feed's question once, if this item continues the line.
bool StreamDecoder::spans_discard() {
  if (gap_unasked_ && !spans_discard_) {
    gap_unasked_ = false;
    if (gap_question_ && *gap_question_ && (*gap_question_)() == ItemGap::MaybeDiscarded)
      spans_discard_ = true;
  }
  return spans_discard_;
}

void StreamDecoder::finish(const DropHandler& on_drop) {
  if (!overlong_ && first_non_json_blank(partial_) != std::string_view::npos) {
    if (scanner_.verdict() == LineScanner::Verdict::Unfinished)
      note_fault(DropReason{DropCause::CutOff}, partial_);
    else
      note_refusal(partial_);  // its value ended or broke: no line feed would have mended it
  }
  if (fault_ && !line_gave_frame_) on_drop(Drop{lines_ + 1, fault_->reason, fault_->text});
  drop_partial();
  start_line();
}

void StreamDecoder::reset() {
  drop_partial();
  lines_ = 0;
  start_line();
}

std::size_t StreamDecoder::retained_bytes() const {
  return partial_.capacity() + frame_.values.numbers.capacity() * sizeof(double) +
         decoder_.retained_bytes();
}

void StreamDecoder::handle_line(std::string_view line, const Handlers& handlers) {
  if (line.empty()) return;
  // However the items cut it, such a line is dropped for its length alone.
  if (line.size() > kMaxPartialLine) {
    note_fault(DropReason{DropCause::LineTooLong}, line);
    return;
  }
  if (decoder_.decode(line, frame_))
    deliver(line, handlers, false);
  else
    note_refusal(line);
}

// The last piece of a line that began in an earlier item, up to its line feed.
void StreamDecoder::finish_partial(std::string_view first_line, const Handlers& handlers) {
  if (overlong_) return;  // reported already; its bytes are not read
  // The line begins in this item, or gave a frame at the last item's end.
  if (partial_.empty()) {
    handle_line(first_line, handlers);
    return;
  }
  if (partial_.size() + first_line.size() > kMaxPartialLine) {
    note_fault(DropReason{DropCause::LineTooLong}, partial_);
    drop_partial();
    return;
  }
  partial_.append(first_line);
  if (decoder_.decode(partial_, frame_))
    deliver(partial_, handlers, true);
  else if (spans_discard())
    refuse_across_discard(first_line, handlers);
  else
    note_refusal(partial_);  // the reason of the whole line
  drop_partial();
}

// The host discarded data while this line came, so the kept start and this
// item's first line may belong to different lines: the start was what lost
// its end, and the first line may be whole on its own.
void StreamDecoder::refuse_across_discard(std::string_view first_line, const Handlers& handlers) {
  const DropReason lost = blame_lost_start(DropReason{DropCause::NotJson}, first_line);
  if (lost.cause == DropCause::StartsInsideFrame)
    note_fault(lost, first_line);
  else
    note_refusal(partial_);
  spans_discard_ = false;  // the first line lies within this item
  handle_line(first_line, handlers);
}

void StreamDecoder::extend_partial(std::string_view bytes, const Handlers& handlers) {
  if (bytes.empty() || overlong_) return;
  if (partial_.size() + bytes.size() > kMaxPartialLine) {
    report_overlong(bytes, handlers);
    return;
  }
  // A broken line's bytes are kept too, within the bound: its reason is that
  // of the whole line, once its line feed comes.
  const LineScanner::Verdict verdict = scanner_.scan(bytes);
  const bool joined = !partial_.empty();
  partial_.append(bytes);
  if (verdict == LineScanner::Verdict::MayBeComplete) read_ended_value(handlers, joined);
}

// The line's value has ended at this item's end; only blanks may follow.
void StreamDecoder::read_ended_value(const Handlers& handlers, bool joined) {
  if (decoder_.read_line(partial_, frame_) == LineStatus::Frame) {
    deliver(partial_, handlers, joined);
    drop_partial();
    return;
  }
  // No bytes that follow can make it a frame: it is judged at its line feed.
  scanner_.mark_broken();
}

// A line feed may never come (a server that writes none): the line is
// reported once it passes the bound, and the rest of it is skipped.
void StreamDecoder::report_overlong(std::string_view bytes, const Handlers& handlers) {
  overlong_ = true;
  const std::string_view start = partial_.empty() ? bytes : std::string_view(partial_);
  // Counted even when the line gave a frame before: the bytes after it are lost.
  handlers.on_drop(
      Drop{lines_ + 1, DropReason{DropCause::LineTooLong}, start.substr(0, kDropTextBytes)});
  drop_partial();
}

void StreamDecoder::deliver(std::string_view text, const Handlers& handlers, bool joined) {
  line_gave_frame_ = true;
  frame_.line = lines_ + 1;
  frame_.text = text;
  delivering_joined_ = joined;
  handlers.on_frame(frame_);
  delivering_joined_ = false;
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

// A line that gave a frame is not dropped, whatever else it held.
void StreamDecoder::end_line(const Handlers& handlers) {
  ++lines_;
  const bool dropped = fault_ && !line_gave_frame_;
  const std::optional<Fault> fault = std::move(fault_);
  start_line();
  if (dropped) handlers.on_drop(Drop{lines_, fault->reason, fault->text});
}

void StreamDecoder::start_line() {
  overlong_ = false;
  spans_discard_ = false;
  line_gave_frame_ = false;
  fault_.reset();
}

void StreamDecoder::drop_partial() {
  partial_.clear();
  // A huge line must not pin its memory for good.
  if (partial_.capacity() > kKeptBufferBytes) std::string().swap(partial_);
  scanner_.reset();
}

}  // namespace orvinta::stream
