/*
 * Runs one connection on the Qt event loop and turns its bytes into report calls and an exit code.
 * Bytes read from the socket go through the decoder, whose frames and drops feed the lint, the
 * rate counters and the counts per reason; timers report rates, look for stalls and limit the run.
 * Signals from the socket and the deadline can end the run in several ways, but all meet in end(),
 * which acts once.
 */
#include "probe/probe_session.h"

#include <algorithm>
#include <span>

#include "core/face_weight_tables.h"
#include "core/frame_faults.h"

namespace orvinta::probe {

// The report is held by reference and must outlive the session.
ProbeSession::ProbeSession(ProbeOptions options, ProbeReport& report)
    : options_(std::move(options)),
      report_(report),
      lint_([this](const LintWarning& warning) { report_.warning(warning); }) {
  connect(&socket_, &QTcpSocket::connected, this, &ProbeSession::on_connected);
  connect(&socket_, &QTcpSocket::readyRead, this, &ProbeSession::on_ready_read);
  connect(&socket_, &QTcpSocket::errorOccurred, this, &ProbeSession::on_socket_error);
  connect(&socket_, &QTcpSocket::disconnected, this, &ProbeSession::on_link_closed);
  connect(&tick_, &QTimer::timeout, this, [this] {
    const auto stats = health_.stats(now());
    report_.rates(now(), stats);
    if (receiving_without_line_end()) report_.receiving_without_line_end(unended_bytes());
    lint_.on_rates(stats.body_fps, stats.face_fps);
  });
  // Qt's default coarse timers may be off by 5 percent; the rates are meant to come once a second.
  tick_.setTimerType(Qt::PreciseTimer);
  // A stall is told while it lasts, not once frames come again. Bytes that
  // come without a line end are no stall: the ticks name them.
  connect(&stall_check_, &QTimer::timeout, this, [this] {
    if (!receiving_without_line_end()) lint_.on_silence(health_.stats(now()).seconds_silent);
  });
  deadline_.setSingleShot(true);
  // One timer serves two limits: the wait for a connection, then --seconds. stop() tells them
  // apart by connected_.
  connect(&deadline_, &QTimer::timeout, this, &ProbeSession::stop);
}

QString ProbeSession::server() const {
  return options_.host + ":" + QString::number(options_.port);
}

void ProbeSession::start() {
  socket_.connectToHost(options_.host, options_.port);
  // A server that neither accepts nor refuses is no better than none.
  deadline_.start(kConnectTimeoutMs);
}

void ProbeSession::stop() {
  if (!connected_) {
    report_.connect_failed(server(), "no answer");
    end(kNoConnection);
    return;
  }
  // Takes in what the socket has already buffered, so those frames count in the summary.
  on_ready_read();
  // Must come before warned() is read: finish() can still add warnings, and with --strict they
  // change the exit code.
  lint_.finish();
  ProbeSummary summary;
  summary.seconds = now();
  // A last line without its line feed counts too when it gave a frame or a drop.
  summary.lines = std::max<std::uint64_t>(decoder_.lines_ended(), last_line_);
  summary.stats = health_.stats(now());
  summary.reasons = reasons_;
  summary.warnings = lint_.warned();
  if (unended_bytes() >= kUnendedBytes) summary.unended_bytes = unended_bytes();
  const bool nothing = summary.stats.body_frames + summary.stats.face_frames == 0;
  const bool warned = options_.strict && !summary.warnings.empty();
  // The first match wins. One dropped line and no frames gives 1, not 4, and warnings count only
  // when frames came and nothing was dropped.
  summary.exit_code = summary.stats.dropped_lines > 0 ? kDropped
                      : nothing                       ? kNoFrames
                      : warned                        ? kWarned
                                                      : kClean;
  report_.summary(summary);
  end(summary.exit_code);
}

void ProbeSession::on_connected() {
  connected_ = true;
  // now() reads this clock, so it starts before the timers whose handlers use it.
  clock_.start();
  deadline_.stop();
  if (options_.seconds) deadline_.start(static_cast<int>(*options_.seconds * 1000.0));
  tick_.start(1000);
  stall_check_.start(kStallCheckMs);
  report_.connected(server());
}

void ProbeSession::on_ready_read() {
  const QByteArray bytes = socket_.readAll();
  if (!bytes.isEmpty()) last_bytes_at_ = now();
  // The span only points into bytes, which must stay alive until feed() returns.
  const std::span<const std::uint8_t> item{reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                           static_cast<std::size_t>(bytes.size())};
  decoder_.feed(
      item, [this](core::Frame& frame) { on_frame(frame); },
      [this](const core::Drop& drop) { on_drop(drop); });
}

void ProbeSession::on_socket_error() {
  if (ended_) return;
  if (!connected_) {
    report_.connect_failed(server(), socket_.errorString());
    end(kNoConnection);
    return;
  }
  on_link_closed();
}

std::uint64_t ProbeSession::unended_bytes() const {
  return decoder_.bytes_since_line_feed();
}

bool ProbeSession::receiving_without_line_end() const {
  return unended_bytes() >= kUnendedBytes && now() - last_bytes_at_ < kArrivingSeconds;
}

// The server closed the link (or it broke): what was read is the stream.
void ProbeSession::on_link_closed() {
  // A close by the server raises errorOccurred and then disconnected, and both lead here; the
  // first call does the work.
  if (ended_) return;
  // UnknownSocketError is also the value of a socket that has had no error, so it counts as a
  // plain close.
  const auto error = socket_.error();
  if (error == QAbstractSocket::RemoteHostClosedError ||
      error == QAbstractSocket::UnknownSocketError)
    report_.link_closed(now(), {});
  else
    report_.link_closed(now(), socket_.errorString());
  // The remaining bytes go in before finish(), or the last line would be judged while incomplete.
  on_ready_read();
  decoder_.finish([this](const core::Drop& drop) { on_drop(drop); });
  stop();
}

// The plug-in's steps would refuse these values; the probe has no avatar, so
// it holds a face frame to the stream's 52 weights.
void ProbeSession::on_frame(core::Frame& frame) {
  note_line(frame.line);
  // The lint comes before the value check, so a frame refused below can still raise a warning.
  lint_.on_frame(frame, now());
  const bool face = frame.kind == core::FrameKind::Face;
  const auto fault = face ? core::face_values_fault(frame.values, core::kFaceWeightCount)
                          : core::body_values_fault(frame.values);
  if (fault) {
    on_drop(core::Drop{frame.line, *fault, frame.text.substr(0, core::kDropTextBytes)});
    return;
  }
  // Reached only by frames that passed, so refused ones do not raise the rates or keep the run
  // from ending as kNoFrames.
  health_.count_frame(frame.kind, now());
}

void ProbeSession::on_drop(const core::Drop& drop) {
  note_line(drop.line);
  health_.count_drop(drop);
  lint_.on_drop(drop);
  // The description is the key: drops with the same text share a count, and only the first is
  // reported.
  const std::string reason = core::describe(drop.reason);
  auto seen = std::find_if(reasons_.begin(), reasons_.end(),
                           [&](const auto& entry) { return entry.first == reason; });
  if (seen != reasons_.end()) {
    ++seen->second;
    return;
  }
  reasons_.emplace_back(reason, 1);
  report_.new_drop(drop);
}

void ProbeSession::end(int exit_code) {
  if (ended_) return;
  // Set before abort(), whose disconnected signal would otherwise start the closing steps again.
  ended_ = true;
  tick_.stop();
  stall_check_.stop();
  deadline_.stop();
  socket_.abort();
  Q_EMIT finished(exit_code);
}

}  // namespace orvinta::probe
