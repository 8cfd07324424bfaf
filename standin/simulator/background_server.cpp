/*
 * Runs a capture server and its event loop on a second thread. start() builds the source on the
 * caller's thread, then blocks on a promise until the new thread reports whether listening worked.
 * After that both sides share server_ and final_totals_ under mutex_. The totals are stored as the
 * run ends, so they count only once wait() has returned true or stop() has returned.
 */
#include "simulator/background_server.h"

#include <QEventLoop>
#include <future>

#include "simulator/source_factory.h"

namespace orvinta::sim {

std::unique_ptr<BackgroundServer> BackgroundServer::start(const SimOptions& options, FrameHook hook,
                                                          std::string* error) {
  auto factory = make_source_factory(options);
  if (auto* message = std::get_if<std::string>(&factory)) {
    if (error) *error = *message;
    return nullptr;
  }
  std::unique_ptr<BackgroundServer> self(new BackgroundServer);
  std::promise<std::string> listening;
  std::future<std::string> result = listening.get_future();
  BackgroundServer* raw = self.get();
  self->thread_.reset(QThread::create(
      [raw, options, hook, &listening, source = std::get<SourceFactory>(std::move(factory))] {
        // Built on this thread, so that queued calls to the server run in the loop below.
        CaptureServer server(options, source);
        server.set_frame_hook(hook);
        QString message;
        if (!server.listen(&message)) {
          listening.set_value(message.toStdString());
          return;
        }
        QEventLoop loop;
        QObject::connect(&server, &CaptureServer::finished, &loop, &QEventLoop::quit);
        {
          std::lock_guard lock(raw->mutex_);
          raw->server_ = &server;
          raw->port_ = server.port();
        }
        listening.set_value({});
        loop.exec();
        // server_ is cleared under the lock before the server is destroyed, so stop() never posts
        // to a dead object.
        std::lock_guard lock(raw->mutex_);
        raw->final_totals_ = server.totals();
        raw->server_ = nullptr;
      }));
  self->thread_->start();
  const std::string failure = result.get();
  if (!failure.empty()) {
    self->thread_->wait();
    if (error) *error = failure;
    return nullptr;
  }
  return self;
}

BackgroundServer::~BackgroundServer() {
  stop();
}

bool BackgroundServer::wait(unsigned long timeout_ms) {
  return thread_->wait(timeout_ms);
}

void BackgroundServer::stop() {
  if (!thread_) return;
  {
    std::lock_guard lock(mutex_);
    if (server_) QMetaObject::invokeMethod(server_, "stop", Qt::QueuedConnection);
  }
  // The lock is released by now: the thread takes it on its way out, and waiting with it held
  // would deadlock.
  thread_->wait();
}

ServerTotals BackgroundServer::totals() const {
  std::lock_guard lock(mutex_);
  // Live figures would need the server's thread; these are the final ones.
  return final_totals_;
}

}  // namespace orvinta::sim
