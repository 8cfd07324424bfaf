// A plain QTcpSocket reader for the simulator's tests: keeps every read as a
// chunk, the way a receiver's data items arrive.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <functional>
#include <string>
#include <vector>

#include "hang_bound.h"

namespace orvinta::sim::testing {

inline bool wait_until(const std::function<bool()>& done, int timeout_ms = kHangBoundMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

class StreamClient {
 public:
  explicit StreamClient(std::uint16_t port) {
    QObject::connect(&socket_, &QTcpSocket::readyRead, [this] {
      const QByteArray bytes = socket_.readAll();
      if (!bytes.isEmpty()) chunks_.push_back(bytes.toStdString());
    });
    QObject::connect(&socket_, &QTcpSocket::disconnected, [this] { closed_ = true; });
    // A refused connection never connects, so it never disconnects either.
    QObject::connect(&socket_, &QTcpSocket::errorOccurred, [this] {
      if (socket_.state() == QAbstractSocket::UnconnectedState) closed_ = true;
    });
    socket_.connectToHost("127.0.0.1", port);
  }

  bool closed() const { return closed_; }
  const std::vector<std::string>& chunks() const { return chunks_; }

  std::string bytes() const {
    std::string all;
    for (const std::string& c : chunks_) all += c;
    return all;
  }

  // Offsets in bytes() where one read ended and the next began.
  std::vector<std::size_t> read_boundaries() const {
    std::vector<std::size_t> out;
    std::size_t at = 0;
    for (const std::string& c : chunks_) out.push_back(at += c.size());
    return out;
  }

  // Complete lines received so far, without their line feeds.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    const std::string all = bytes();
    std::size_t start = 0;
    for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(all.substr(start, end - start));
    return out;
  }

  bool wait_closed(int timeout_ms = kHangBoundMs) {
    return wait_until([this] { return closed_; }, timeout_ms);
  }

 private:
  QTcpSocket socket_;
  std::vector<std::string> chunks_;
  bool closed_ = false;
};

}  // namespace orvinta::sim::testing
