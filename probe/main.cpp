// orvinta-probe HOST:PORT [--seconds N] [--json] [--strict]: checks a capture server's
// stream the way the plug-in reads it.
#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>

#include "probe/probe_options.h"
#include "probe/probe_session.h"

namespace {

// The handler may run between any two instructions, where Qt calls and printf are not allowed, so
// it stores this flag and the timer in main acts on it.
std::atomic<bool> stop_requested{false};

void request_stop(int) {
  stop_requested = true;
}

void print_line(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  // Output to a pipe is buffered in blocks; the flush lets a reading script see each line as it is
  // written.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvinta::probe;
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("orvinta-probe");
  const auto options = read_probe_options(QCoreApplication::arguments());
  if (const auto* help = std::get_if<HelpRequested>(&options)) {
    std::printf("%s", help->text.toUtf8().constData());
    return kClean;
  }
  if (const auto* error = std::get_if<QString>(&options)) {
    std::fprintf(stderr, "orvinta-probe: %s\n", error->toUtf8().constData());
    return kBadCommandLine;
  }
  const auto& o = std::get<ProbeOptions>(options);
  ProbeReport report(o.json, print_line);
  ProbeSession session(o, report);
  // QCoreApplication::exit() has no effect before exec() runs, so the queued call keeps a run that
  // ends inside start() from being lost.
  QObject::connect(&session, &ProbeSession::finished, &app, &QCoreApplication::exit,
                   Qt::QueuedConnection);

  // Ctrl-C ends the run with its summary.
  std::signal(SIGINT, request_stop);
  std::signal(SIGTERM, request_stop);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &session, [&session] {
    // exchange() clears the flag as it reads it, so one signal gives one stop().
    if (stop_requested.exchange(false)) session.stop();
  });
  poll.start(100);
  session.start();
  return app.exec();
}
