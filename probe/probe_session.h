// One probe run: connect, decode every line with the plug-in's core, report
// rates once a second and each new drop reason, then the summary.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/link_health.h"
#include "core/stream_decoder.h"
#include "probe/probe_options.h"
#include "probe/probe_report.h"

namespace orvinta::probe {

class ProbeSession : public QObject {
  Q_OBJECT
 public:
  static constexpr int kConnectTimeoutMs = 5000;
  // How often a silent link is looked at: a stall is told within this much
  // of passing StreamLint::kStallSeconds.
  static constexpr int kStallCheckMs = 100;
  // More bytes than any frame holds, still without a line end: the server
  // writes none, and the probe says so while the bytes come.
  static constexpr std::uint64_t kUnendedBytes = 16 << 10;
  // Bytes that came within this long are still arriving.
  static constexpr double kArrivingSeconds = 1.0;

  ProbeSession(ProbeOptions options, ProbeReport& report);
  void start();
  // Ends the run now (Ctrl-C, --seconds): the summary, then finished().
  void stop();

 Q_SIGNALS:
  void finished(int exit_code);

 private:
  void on_connected();
  void on_ready_read();
  void on_socket_error();
  void on_link_closed();
  // Many bytes, still coming, without a line end.
  bool receiving_without_line_end() const;
  std::uint64_t unended_bytes() const;
  void on_frame(core::Frame& frame);
  void on_drop(const core::Drop& drop);
  void note_line(std::uint64_t line) { last_line_ = std::max(last_line_, line); }
  void end(int exit_code);
  double now() const { return static_cast<double>(clock_.nsecsElapsed()) * 1e-9; }
  QString server() const;

  ProbeOptions options_;
  ProbeReport& report_;
  QTcpSocket socket_;
  QTimer tick_, stall_check_, deadline_;
  QElapsedTimer clock_;  // since the link came up
  core::StreamDecoder decoder_;
  core::LinkHealth health_;
  StreamLint lint_;
  std::uint64_t last_line_ = 0;  // the highest line number a frame or drop had
  double last_bytes_at_ = 0;     // when bytes came last
  std::vector<std::pair<std::string, long>> reasons_;
  bool connected_ = false;
  bool ended_ = false;
};

}  // namespace orvinta::probe
