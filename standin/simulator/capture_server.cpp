/*
 * Each accepted connection becomes a ClientSession with its own source from the factory, while the
 * server keeps the set of live sessions and adds up their figures. When a session reports its end,
 * its counts move from the live set into closed_. A run ends through stop(), reached from the
 * duration timer, from the last bounded client or from outside; it closes the links and waits for
 * the sessions to report, and finish() then emits finished once.
 */
#include "simulator/capture_server.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace orvinta::sim {

CaptureServer::CaptureServer(SimOptions options, SourceFactory factory, QObject* parent)
    : QObject(parent), options_(std::move(options)), factory_(std::move(factory)) {
  connect(&server_, &QTcpServer::newConnection, this, &CaptureServer::accept_clients);
  duration_timer_.setSingleShot(true);
  connect(&duration_timer_, &QTimer::timeout, this, &CaptureServer::stop);
  connect(&stats_timer_, &QTimer::timeout, this, [this] {
    if (stats_sink_) stats_sink_(stats_line());
  });
  // A client that stops reading must not keep a stopped server alive.
  grace_timer_.setSingleShot(true);
  connect(&grace_timer_, &QTimer::timeout, this, [this] {
    // Aborting a link can lead straight back into session_finished(), which erases from sessions_,
    // so the loop walks a copy.
    for (ClientSession* s : std::set<ClientSession*>(sessions_)) s->abort_link();
    finish();
  });
}

CaptureServer::~CaptureServer() {
  // The sessions are children and are deleted by the QObject base, after the members here are
  // gone; a late finished signal must not reach them.
  for (ClientSession* s : sessions_) s->disconnect(this);
}

bool CaptureServer::listen(QString* error) {
  QHostAddress address;
  if (options_.host == "localhost")
    address = QHostAddress::LocalHost;
  else if (!address.setAddress(options_.host)) {
    if (error) *error = QStringLiteral("not an IP address: %1").arg(options_.host);
    return false;
  }
  if (!server_.listen(address, options_.port)) {
    if (error)
      *error = QStringLiteral("cannot listen on %1:%2: %3")
                   .arg(options_.host)
                   .arg(options_.port)
                   .arg(server_.errorString());
    return false;
  }
  // The recording is opened after the socket, so a port already in use leaves an earlier recording
  // untouched. A failure here has to close the socket again.
  if (!options_.record_path.isEmpty()) {
    record_.open(options_.record_path.toStdString(), std::ios::binary | std::ios::trunc);
    if (!record_) {
      server_.close();
      if (error) *error = QStringLiteral("cannot write %1").arg(options_.record_path);
      return false;
    }
  }
  if (options_.duration_s) duration_timer_.start(static_cast<int>(*options_.duration_s * 1000.0));
  if (options_.stats) stats_timer_.start(1000);
  return true;
}

std::uint16_t CaptureServer::port() const {
  // With port 0 in the options this is the port the system picked.
  return server_.serverPort();
}

ServerTotals CaptureServer::totals() const {
  // A session is counted either in closed_ or in the loop, not in both, because session_finished()
  // erases it before adding its figures. clients_served already includes the live ones.
  ServerTotals t = closed_;
  for (const ClientSession* s : sessions_) {
    t.frames += s->frames_sent();
    t.bytes += s->bytes_sent();
    t.lines_split += s->lines_split();
  }
  return t;
}

std::string CaptureServer::stats_line() {
  // Each call reports the figures since the previous call and moves the baseline: totals of 120
  // and then 180 frames give frames=60 total_frames=180.
  const ServerTotals now = totals();
  const std::string line = "frames=" + std::to_string(now.frames - last_stats_.frames) +
                           " bytes=" + std::to_string(now.bytes - last_stats_.bytes) +
                           " clients=" + std::to_string(sessions_.size()) +
                           " total_frames=" + std::to_string(now.frames);
  last_stats_ = now;
  return line;
}

void CaptureServer::accept_clients() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    if (stopping_) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    LineSink recorder;
    if (record_.is_open() && !recording_taken_) {
      // Every client gets the same stream; the first one's copy is the recording.
      recording_taken_ = true;
      recorder = [this](std::string_view text) {
        record_.write(text.data(), static_cast<std::streamsize>(text.size()));
      };
    }
    SessionConfig config{options_.full_speed, options_.frames, options_.faults, options_.seed,
                         options_.max_queued_bytes};
    auto* session = new ClientSession(socket, factory_(), config, hook_, std::move(recorder), this);
    sessions_.insert(session);
    ++closed_.clients_served;
    connect(session, &ClientSession::finished, this, &CaptureServer::session_finished);
  }
}

void CaptureServer::session_finished(ClientSession* session) {
  // A session no longer in the set has been counted already, so it is not added twice.
  if (!sessions_.erase(session)) return;
  closed_.frames += session->frames_sent();
  closed_.bytes += session->bytes_sent();
  closed_.lines_split += session->lines_split();
  if (record_.is_open()) record_.flush();
  // A dropped link or a client that hangs up leaves completed() false, so the server goes on
  // listening even in a bounded run.
  const bool run_is_bounded_per_client = options_.frames || !options_.loop;
  // The session is still emitting its signal here, so it cannot be deleted at once.
  session->deleteLater();
  if (stopping_ && sessions_.empty())
    finish();
  else if (run_is_bounded_per_client && session->completed() && sessions_.empty())
    stop();
}

void CaptureServer::stop() {
  if (stopping_) return;
  stopping_ = true;
  server_.close();
  duration_timer_.stop();
  if (sessions_.empty()) {
    finish();
    return;
  }
  // Closing a link with nothing left to send may end its session inside this call and change
  // sessions_, hence the copy.
  for (ClientSession* s : std::set<ClientSession*>(sessions_)) s->close_link();
  grace_timer_.start(2000);
}

void CaptureServer::finish() {
  // Both the last session's end and the grace timer can lead here in the same run.
  if (finished_) return;
  finished_ = true;
  stats_timer_.stop();
  grace_timer_.stop();
  if (record_.is_open()) record_.close();
  Q_EMIT finished();
}

}  // namespace orvinta::sim
