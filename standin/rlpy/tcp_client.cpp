#include "tcp_client.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <stdexcept>

namespace orvinta::standin {
namespace {

int& connect_timeout_ms() {
  static int timeout = TcpClient::kDefaultConnectTimeoutMs;
  return timeout;
}

}  // namespace

void TcpClient::set_connect_timeout_ms(int milliseconds) {
  connect_timeout_ms() = std::max(milliseconds, 1);
}

TcpClient::TcpClient(std::function<void(const TcpNotification&)> deliver, HostLinkStats& stats)
    : deliver_(std::move(deliver)), stats_(stats) {
  // Qt's own buffer stays small too: a backlog waits in the system's socket,
  // not in one long read on the UI thread.
  socket_.setReadBufferSize(kMaxItemBytes * 8);
  connect(&socket_, &QTcpSocket::readyRead, this, &TcpClient::on_ready_read);
  connect(&socket_, &QTcpSocket::connected, this, &TcpClient::on_connected);
  connect(&socket_, &QTcpSocket::disconnected, this, &TcpClient::on_disconnected);
  connect(&socket_, &QTcpSocket::errorOccurred, this, &TcpClient::on_error);
  connect_timer_.setSingleShot(true);
  connect(&connect_timer_, &QTimer::timeout, this, &TcpClient::on_connect_timeout);
}

TcpClient::~TcpClient() {
  // The socket's own teardown must not post into a half-destroyed client.
  QObject::disconnect(&socket_, nullptr, this, nullptr);
  socket_.abort();
}

void TcpClient::detach() {
  detached_ = true;  // deliver_ itself may be running: it stays until deletion
  pending_.clear();
  connect_timer_.stop();
  QObject::disconnect(&socket_, nullptr, this, nullptr);
  socket_.abort();
}

// As the notifications told it: a link that closed is up until its down
// notice was delivered, so a caller never sees "down" while the plug-in still
// shows it up and its last data is on the way.
bool TcpClient::is_connected() const {
  return reported_up_;
}

void TcpClient::connect_to(const QString& host, long port) {
  if (port < 0 || port > 65535) {
    post({TcpNotification::Fail, false,
          QString("Port %1 is outside the range 0 to 65535").arg(port)});
    return;
  }
  if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.abort();
  forget_items();
  tally_.reset_line();
  disconnect_asked_ = false;
  link_error_.clear();
  stats_.ended_by.clear();
  stats_.address = QString("%1:%2").arg(host).arg(port).toStdString();
  stats_.state = LinkState::Connecting;
  connect_timer_.start(connect_timeout_ms());
  socket_.connectToHost(host, static_cast<quint16>(port));
}

void TcpClient::disconnect_link() {
  disconnect_asked_ = true;
  connect_timer_.stop();
  if (socket_.state() == QAbstractSocket::ConnectedState)
    socket_.disconnectFromHost();
  else
    socket_.abort();
}

void TcpClient::set_maximum_data_count(std::size_t count) {
  max_items_ = std::max<std::size_t>(count, 1);
  while (items_.size() > max_items_) drop_oldest_item();
}

std::size_t TcpClient::data_size(std::size_t index) const {
  if (index >= items_.size())
    throw std::out_of_range("no data item " + std::to_string(index) + " (" +
                            std::to_string(items_.size()) + " held)");
  return static_cast<std::size_t>(items_[index].size());
}

QByteArray TcpClient::take_item(std::size_t index) {
  data_size(index);  // range check
  QByteArray bytes = std::move(items_[index]);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  return bytes;
}

void TcpClient::on_ready_read() {
  read_items();
  // A backlog waits for its posted slice, one per turn.
  if (draining_ || drain_posted_ || pending_.empty()) return;
  // Handed over in this turn: a posted hand-over would cost the loop another
  // wake-up for every item. A slice still bounds it, as from a posted drain.
  const QPointer<TcpClient> alive(this);
  drain();
  if (!alive) return;  // its owner let it go in the call
  // The socket does not signal again from inside its own signal: what came
  // in while a delivery ran the event loop is read now, handed over next turn.
  if (socket_.bytesAvailable() > 0) {
    read_items();
    post_drain();
  }
}

// Bounded items: a backlog becomes several, each cheap to hand over.
void TcpClient::read_items() {
  while (socket_.bytesAvailable() > 0) {
    QByteArray bytes = socket_.read(kMaxItemBytes);
    if (bytes.isEmpty()) break;
    add_item(std::move(bytes));
  }
}

void TcpClient::on_connected() {
  connect_timer_.stop();
  link_up_ = true;
  stats_.state = LinkState::Up;
  post({TcpNotification::Status, true, {}});
}

void TcpClient::on_disconnected() {
  stats_.state = LinkState::Down;
  stats_.ended_by = disconnect_asked_       ? "the plug-in disconnected"
                    : link_error_.isEmpty() ? "the server closed the link"
                                            : "the link failed: " + link_error_.toStdString();
  if (!link_up_) return;
  link_up_ = false;
  post({TcpNotification::Status, false, {}});
}

// The attempt ends as a refused one does: a failure, no status.
void TcpClient::on_connect_timeout() {
  if (socket_.state() == QAbstractSocket::ConnectedState) return;
  socket_.abort();
  stats_.state = LinkState::Down;
  stats_.ended_by = "the server did not answer";
  post({TcpNotification::Fail, false, QStringLiteral("Connection timed out")});
}

void TcpClient::on_error(QAbstractSocket::SocketError error) {
  connect_timer_.stop();
  // A peer that closes ends the link; the status says so, it is no failure.
  if (error == QAbstractSocket::RemoteHostClosedError) return;
  if (socket_.state() != QAbstractSocket::ConnectedState) stats_.state = LinkState::Down;
  link_error_ = socket_.errorString();
  post({TcpNotification::Fail, false, link_error_});
}

void TcpClient::add_item(QByteArray bytes) {
  stats_.items_received++;
  stats_.frames_received += static_cast<std::size_t>(bytes.count('\n'));
  const std::size_t body = tally_.body_lines(), face = tally_.face_lines();
  tally_.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  stats_.body_lines += tally_.body_lines() - body;
  stats_.face_lines += tally_.face_lines() - face;
  items_.push_back(std::move(bytes));
  if (items_.size() > max_items_) drop_oldest_item();
  pending_.push_back({TcpNotification::Data, false, {}});
}

// Nothing an old link sent is handed out after a new connect; its status
// notices still go out, so the plug-in hears that it ended.
void TcpClient::forget_items() {
  items_.clear();
  pending_.erase(
      std::remove_if(pending_.begin(), pending_.end(),
                     [](const TcpNotification& n) { return n.kind == TcpNotification::Data; }),
      pending_.end());
}

// A dropped item takes one waiting data notification with it, so that every
// notification still finds an item to read.
void TcpClient::drop_oldest_item() {
  stats_.bytes_dropped += static_cast<std::size_t>(items_.front().size());
  items_.pop_front();
  stats_.items_dropped++;
  const auto it = std::find_if(pending_.begin(), pending_.end(), [](const TcpNotification& n) {
    return n.kind == TcpNotification::Data;
  });
  if (it != pending_.end()) pending_.erase(it);
}

void TcpClient::post(TcpNotification n) {
  pending_.push_back(std::move(n));
  if (!draining_) post_drain();
}

void TcpClient::post_drain() {
  if (drain_posted_) return;
  drain_posted_ = true;
  QMetaObject::invokeMethod(
      this, [this] { drain(); }, Qt::QueuedConnection);
}

// One slice: what is left waits for the next turn, after the window's own
// events (paints, input, timers) had theirs.
void TcpClient::drain() {
  drain_posted_ = false;
  if (draining_) return;
  draining_ = true;
  QElapsedTimer slice;
  slice.start();
  const QPointer<TcpClient> alive(this);
  while (!pending_.empty()) {
    const TcpNotification n = std::move(pending_.front());
    pending_.pop_front();
    if (n.kind == TcpNotification::Status) reported_up_ = n.connected;
    if (!detached_) deliver_(n);
    if (!alive) return;  // its owner let it go in the call
    if (slice.elapsed() >= kSliceMs) break;
  }
  draining_ = false;
  if (!pending_.empty()) post_drain();
}

}  // namespace orvinta::standin
