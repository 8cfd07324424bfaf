// One connected client: pulls frames from its own source, paces them by the
// clock (or as fast as the socket drains), injects faults, and writes them.
// Writes never block; the socket's queue is kept below a bound.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <memory>
#include <optional>

#include "simulator/fault_injector.h"
#include "simulator/frame_source.h"

class QTcpSocket;

namespace orvinta::sim {

struct SessionConfig {
  bool full_speed = false;
  std::optional<std::uint64_t> frames;  // close after this many body and face frames
  FaultOptions faults;
  std::uint64_t seed = 1;
  std::size_t max_queued_bytes = 256 * 1024;
};

// Receives every line as sent, with its line feed.
using LineSink = std::function<void(std::string_view text)>;

class ClientSession : public QObject {
  Q_OBJECT
 public:
  ClientSession(QTcpSocket* socket, std::unique_ptr<FrameSource> source, SessionConfig config,
                FrameHook hook, LineSink recorder, QObject* parent = nullptr);
  ~ClientSession() override;

  // Stops taking frames, lets the queued bytes go out, then closes the link.
  void close_link();
  void abort_link();

  std::uint64_t frames_sent() const { return frames_sent_; }
  std::uint64_t bytes_sent() const { return bytes_sent_; }
  // Lines written in two or more pieces, with a pause between them; how the
  // reader's reads cut them is up to its system.
  std::uint64_t lines_split() const { return lines_split_; }
  // True when the take or the frame budget ran out (not a drop or a hang-up).
  bool completed() const { return completed_; }

 Q_SIGNALS:
  void finished(orvinta::sim::ClientSession* session);

 private:
  struct OutLine {
    LineKind kind;
    std::string text;               // with its line feed
    std::vector<std::size_t> cuts;  // piece boundaries inside text
    std::size_t next_piece = 0;
  };

  void pump();
  void step();
  bool drain_queue();  // false while it must wait (pause between pieces, full socket)
  bool take_frame();   // false while it must wait for the clock, or at the end
  void enqueue(LineKind kind, std::string line, bool may_split);
  void line_sent(const OutLine& line);
  bool budget_spent() const;
  void on_timer();

  QTcpSocket* socket_;
  std::unique_ptr<FrameSource> source_;
  SessionConfig config_;
  FrameHook hook_;
  LineSink recorder_;
  FaultInjector faults_;
  QElapsedTimer clock_;
  QTimer timer_;
  std::deque<OutLine> queue_;
  std::optional<TimedFrame> lookahead_;
  std::uint64_t seq_ = 0;
  std::uint64_t frames_taken_ = 0;
  std::uint64_t frames_sent_ = 0;
  std::uint64_t bytes_sent_ = 0;
  std::uint64_t lines_split_ = 0;
  bool waiting_for_pause_ = false;
  bool pause_done_ = false;
  bool pumping_ = false;
  bool pump_again_ = false;
  bool closing_ = false;
  bool completed_ = false;
  bool finished_ = false;
};

}  // namespace orvinta::sim
