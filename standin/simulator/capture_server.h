// The capture server: listens, gives every client that connects the stream
// from its start, and ends a bounded run (a duration for the server, a frame
// budget or a take that does not loop for each client).
#pragma once

#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "simulator/client_session.h"
#include "simulator/sim_options.h"

namespace orvinta::sim {

struct ServerTotals {
  std::uint64_t frames = 0;  // body and face frames, all clients
  std::uint64_t bytes = 0;
  std::uint64_t lines_split = 0;  // lines written in more than one piece
  std::uint64_t clients_served = 0;
};

class CaptureServer : public QObject {
  Q_OBJECT
 public:
  CaptureServer(SimOptions options, SourceFactory factory, QObject* parent = nullptr);
  ~CaptureServer() override;

  // Called on the server's thread for every line sent to any client.
  void set_frame_hook(FrameHook hook) { hook_ = std::move(hook); }
  // Receives the once-a-second figures when the options ask for them.
  void set_stats_sink(std::function<void(const std::string&)> sink) {
    stats_sink_ = std::move(sink);
  }

  // Opens the listening socket (and the recording); false with a message.
  bool listen(QString* error);
  std::uint16_t port() const;
  ServerTotals totals() const;
  std::string stats_line();

 public Q_SLOTS:
  // Closes every link and ends the run; `finished` follows.
  void stop();

 Q_SIGNALS:
  void finished();

 private:
  void accept_clients();
  void session_finished(ClientSession* session);
  void finish();

  SimOptions options_;
  SourceFactory factory_;
  FrameHook hook_;
  std::function<void(const std::string&)> stats_sink_;
  QTcpServer server_;
  QTimer duration_timer_;
  QTimer stats_timer_;
  QTimer grace_timer_;
  std::set<ClientSession*> sessions_;
  std::ofstream record_;
  bool recording_taken_ = false;
  bool stopping_ = false;
  bool finished_ = false;
  ServerTotals closed_;  // figures of the sessions that have ended
  ServerTotals last_stats_;
};

}  // namespace orvinta::sim
