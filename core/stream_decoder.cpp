#include "core/stream_decoder.h"

#include "core/json_blank.h"

namespace orvinta::core {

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
    bytes_since_line_feed_ += rest.size();
    extend_partial(rest, handlers);
    return;
  }
  bytes_since_line_feed_ = rest.size() - rest.rfind('\n') - 1;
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
  if (!overlong_ && first_non_json_blank(partial_) != std::string_view::npos) {
    if (scanner_.verdict() == LineScanner::Verdict::Unfinished)
      note_fault(name_cause(DropReason{DropCause::CutOff}, partial_), partial_);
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
  bytes_since_line_feed_ = 0;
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
    deliver(line, handlers);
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
  const std::size_t start_size = partial_.size();
  partial_.append(first_line);
  if (decoder_.decode(partial_, frame_))
    deliver(partial_, handlers);
  else if (!apply_after_cut_start(start_size, first_line, handlers))
    note_refusal(partial_);  // the reason of the whole line
  drop_partial();
}

// The kept start of a frame and this item's first line failed as one line.
// When the start's value had not ended and the first line is a frame alone,
// the start never got its end: it is dropped, and the frame applied.
bool StreamDecoder::apply_after_cut_start(std::size_t start_size, std::string_view first_line,
                                          const Handlers& handlers) {
  const std::string_view start = std::string_view(partial_).substr(0, start_size);
  const auto first = first_non_json_blank(start);
  if (first == std::string_view::npos || start[first] != '{') return false;
  if (scanner_.verdict() != LineScanner::Verdict::Unfinished || fault_) return false;
  if (!decoder_.decode(first_line, frame_)) return false;
  handlers.on_drop(
      Drop{lines_ + 1, DropReason{DropCause::EndNeverCame}, start.substr(0, kDropTextBytes)});
  deliver(first_line, handlers);
  return true;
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
  partial_.append(bytes);
  if (verdict == LineScanner::Verdict::MayBeComplete) read_ended_value(handlers);
}

// The line's value has ended at this item's end; only blanks may follow.
void StreamDecoder::read_ended_value(const Handlers& handlers) {
  if (decoder_.read_line(partial_, frame_) == LineStatus::Frame) {
    deliver(partial_, handlers);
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

void StreamDecoder::deliver(std::string_view text, const Handlers& handlers) {
  line_gave_frame_ = true;
  frame_.line = lines_ + 1;
  frame_.text = text;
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
  note_fault(name_cause(reason, text), text);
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
  line_gave_frame_ = false;
  fault_.reset();
}

void StreamDecoder::drop_partial() {
  partial_.clear();
  // A huge line must not pin its memory for good.
  if (partial_.capacity() > kKeptBufferBytes) std::string().swap(partial_);
  scanner_.reset();
}

}  // namespace orvinta::core
