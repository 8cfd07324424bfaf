/*
 * Drives one client's socket from the Qt event loop, without blocking. Everything goes through
 * pump(): it is called once after construction, on each timer expiry and whenever the socket
 * reports bytes written. It empties the line queue into the socket, checks the frame budget, then
 * takes the next frame, until something has to wait. One single-shot timer serves both the frame
 * clock and the pause between pieces, so flags record which wait is running.
 */
#include "simulator/client_session.h"

#include <QTcpSocket>
#include <cmath>

#include "core/byte_order_mark.h"

namespace orvinta::sim {

ClientSession::ClientSession(QTcpSocket* socket, std::unique_ptr<FrameSource> source,
                             SessionConfig config, FrameHook hook, LineSink recorder,
                             QObject* parent)
    : QObject(parent),
      socket_(socket),
      source_(std::move(source)),
      config_(config),
      hook_(std::move(hook)),
      recorder_(std::move(recorder)),
      faults_(config.faults, config.seed) {
  socket_->setParent(this);
  // Split pieces must leave as separate segments, not wait for Nagle.
  socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &ClientSession::on_timer);
  connect(socket_, &QTcpSocket::bytesWritten, this, &ClientSession::pump);
  // Covers our own close as well as the client hanging up; finished_ keeps the signal to one
  // emission per session.
  connect(socket_, &QTcpSocket::disconnected, this, [this] {
    timer_.stop();
    if (!finished_) {
      finished_ = true;
      Q_EMIT finished(this);
    }
  });
  clock_.start();
  // Put off to the event loop, so the creator can connect to finished() before anything is written
  // or closed.
  QTimer::singleShot(0, this, &ClientSession::pump);
}

// The socket is a child and outlives the members; it must not call back into
// a half-destroyed session when it closes.
ClientSession::~ClientSession() {
  socket_->disconnect(this);
}

void ClientSession::close_link() {
  if (closing_) return;
  closing_ = true;
  timer_.stop();
  socket_->disconnectFromHost();
}

void ClientSession::abort_link() {
  closing_ = true;
  socket_->abort();
}

void ClientSession::on_timer() {
  // Only a wait between pieces lets the next piece go; an expiry of the frame clock must not count
  // as that pause.
  pause_done_ = waiting_for_pause_;
  waiting_for_pause_ = false;
  pump();
}

// bytesWritten can fire from inside a write; the loop runs the work once more
// instead of nesting.
void ClientSession::pump() {
  if (pumping_) {
    pump_again_ = true;
    return;
  }
  pumping_ = true;
  do {
    pump_again_ = false;
    step();
  } while (pump_again_);
  pumping_ = false;
}

void ClientSession::step() {
  while (!closing_ && socket_->state() == QAbstractSocket::ConnectedState) {
    if (!drain_queue()) return;
    if (budget_spent()) {
      // A drop counts as incomplete: with frames 100 and drop_after 40 the budget is 40, and 40 >=
      // 100 is false.
      completed_ = config_.frames && frames_taken_ >= *config_.frames;
      close_link();
      return;
    }
    if (!take_frame()) return;
  }
}

bool ClientSession::drain_queue() {
  while (!queue_.empty()) {
    // bytesWritten may pump while the timer still runs; going on would cut the pause short.
    if (timer_.isActive()) return false;
    OutLine& line = queue_.front();
    if (line.next_piece > 0 && !pause_done_) {
      // Flush the piece and give it time to arrive on its own.
      socket_->flush();
      waiting_for_pause_ = true;
      timer_.start(1);
      return false;
    }
    pause_done_ = false;
    // Piece n runs from cut n-1 to cut n. Text of 10 bytes with cuts {3, 7} goes out as 0-3, 3-7
    // and 7-10, and the line is done when next_piece reaches 3.
    const std::size_t begin = line.next_piece == 0 ? 0 : line.cuts[line.next_piece - 1];
    const std::size_t end =
        line.next_piece < line.cuts.size() ? line.cuts[line.next_piece] : line.text.size();
    socket_->write(line.text.data() + begin, static_cast<qint64>(end - begin));
    bytes_sent_ += end - begin;
    if (++line.next_piece > line.cuts.size()) {
      line_sent(line);
      queue_.pop_front();
    }
    // Too much is waiting in the socket; the next bytesWritten resumes here.
    if (static_cast<std::size_t>(socket_->bytesToWrite()) > config_.max_queued_bytes) return false;
  }
  return true;
}

bool ClientSession::budget_spent() const {
  std::optional<std::uint64_t> budget = config_.frames;
  if (config_.faults.drop_after && (!budget || *config_.faults.drop_after < *budget))
    budget = config_.faults.drop_after;
  return budget && frames_taken_ >= *budget;
}

bool ClientSession::take_frame() {
  if (!lookahead_) lookahead_ = source_->next();
  if (!lookahead_) {
    completed_ = true;
    close_link();
    return false;
  }
  if (!config_.full_speed) {
    // Measured from the session's start, so delays don't add up. A frame due at 2000 ms, seen at
    // 1990.5, waits 9.5, rounded up to 10 so the timer doesn't aim before the due time.
    const double wait_ms =
        lookahead_->time_s * 1000.0 - static_cast<double>(clock_.nsecsElapsed()) / 1e6;
    if (wait_ms > 0.0) {
      waiting_for_pause_ = false;
      timer_.start(static_cast<int>(std::ceil(wait_ms)));
      return false;
    }
  }
  for (BadLine& bad : faults_.lines_before_frame()) enqueue(bad.kind, std::move(bad.line), false);
  LineKind kind = lookahead_->kind;
  if (is_real_frame(kind) && faults_.marks_frame()) {
    lookahead_->line.insert(0, core::kByteOrderMark);
    kind = FaultLine::Malformed;
  }
  enqueue(kind, std::move(lookahead_->line), true);
  // Counted by the frame's own kind, not the local one, so a frame marked as Malformed still uses
  // up the budget.
  if (is_real_frame(lookahead_->kind)) ++frames_taken_;
  lookahead_.reset();
  return true;
}

void ClientSession::enqueue(LineKind kind, std::string line, bool may_split) {
  OutLine out{kind, std::move(line), {}, 0};
  out.text.push_back('\n');
  if (may_split) out.cuts = faults_.cut_points(out.text.size());
  queue_.push_back(std::move(out));
}

void ClientSession::line_sent(const OutLine& line) {
  if (is_real_frame(line.kind)) ++frames_sent_;
  if (!line.cuts.empty()) ++lines_split_;
  if (recorder_) recorder_(line.text);
  if (hook_) hook_(seq_, line.kind, std::string_view(line.text.data(), line.text.size() - 1));
  ++seq_;
}

}  // namespace orvinta::sim
