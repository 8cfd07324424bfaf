// A capture server on a thread of its own, for benchmarks and tests that read
// the stream in-process. The frame hook runs on that thread.
#pragma once

#include <QThread>
#include <memory>
#include <mutex>
#include <string>

#include "simulator/capture_server.h"

namespace orvinta::sim {

class BackgroundServer {
 public:
  // Returns once the server listens (options.port 0 picks a free port), or
  // nullptr with `error` set.
  static std::unique_ptr<BackgroundServer> start(const SimOptions& options, FrameHook hook,
                                                 std::string* error);
  ~BackgroundServer();

  std::uint16_t port() const { return port_; }
  // Waits up to timeout_ms for a bounded run to end by itself; true if it did.
  bool wait(unsigned long timeout_ms);
  // Ends the run and joins the thread.
  void stop();
  ServerTotals totals() const;

 private:
  BackgroundServer() = default;
  void run(const SimOptions& options, FrameHook hook);

  std::unique_ptr<QThread> thread_;
  mutable std::mutex mutex_;
  CaptureServer* server_ = nullptr;  // guarded: null once the server is gone
  ServerTotals final_totals_;
  std::uint16_t port_ = 0;
};

}  // namespace orvinta::sim
