// The host's TCP client: a QTcpSocket whose every read (of at most
// kMaxItemBytes) becomes one data item, with notifications queued and
// delivered one at a time on the UI thread, a bounded slice per event-loop
// turn so that a full-speed stream never holds the window up.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <cstddef>
#include <deque>
#include <functional>

#include "host_link_stats.h"
#include "line_tally.h"

namespace orvinta::standin {

struct TcpNotification {
  enum Kind { Status, Fail, Data } kind;
  bool connected = false;  // Status
  QString message;         // Fail
};

class TcpClient : public QObject {
 public:
  static constexpr qint64 kMaxItemBytes = 32 * 1024;
  // Notifications are delivered for this long per turn (at least one).
  static constexpr int kSliceMs = 4;
  // A server that never answers an attempt: it is given up after this long
  // with a failure, as the host does, instead of the system's minutes.
  static constexpr int kDefaultConnectTimeoutMs = 10'000;
  // For every client of the process; tests shorten it.
  static void set_connect_timeout_ms(int milliseconds);

  // `deliver` runs for each notification, never re-entrantly, never from
  // inside a call of this class: always from the event loop (data straight
  // from the socket's read). It must not throw.
  // `stats` is told of this client's link and items.
  explicit TcpClient(std::function<void(const TcpNotification&)> deliver,
                     HostLinkStats& stats = mutable_host_link_stats());
  ~TcpClient() override;
  // Ends the link and every delivery now; for an owner that lets the client
  // go from inside a delivery and deletes it later.
  void detach();

  // True from the delivery of the link-up notice to that of the link-down one.
  bool is_connected() const;
  void connect_to(const QString& host, long port);
  void disconnect_link();
  // At least 1; the oldest items go first when more arrive.
  void set_maximum_data_count(std::size_t count);
  // Throws std::out_of_range for an index past the items held.
  std::size_t data_size(std::size_t index) const;
  QByteArray take_item(std::size_t index);

 private:
  void on_ready_read();
  void read_items();
  void on_connected();
  void on_disconnected();
  void on_error(QAbstractSocket::SocketError error);
  void on_connect_timeout();
  void add_item(QByteArray bytes);
  void drop_oldest_item();
  void forget_items();
  void post(TcpNotification n);
  void drain();
  void post_drain();

  std::function<void(const TcpNotification&)> deliver_;
  HostLinkStats& stats_;
  QTcpSocket socket_;
  QTimer connect_timer_;
  std::deque<QByteArray> items_;
  LineTally tally_;
  std::deque<TcpNotification> pending_;
  std::size_t max_items_ = 100;
  bool link_up_ = false;
  bool reported_up_ = false;  // by the last status notification delivered
  bool disconnect_asked_ = false;
  QString link_error_;  // the socket's error while the link lasted
  bool draining_ = false;
  bool detached_ = false;
  bool drain_posted_ = false;
};

}  // namespace orvinta::standin
