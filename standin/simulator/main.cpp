// orvinta-capture-sim: a capture server that streams body and face frames to
// the plug-in (or any client) for trying it out and for tests.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>

#include "simulator/bone_map.h"
#include "simulator/capture_server.h"
#include "simulator/command_line.h"
#include "simulator/source_factory.h"

namespace {

// Links the signal handler to the event loop: the handler only sets it, since little else is
// allowed inside a signal handler, and the timer in main reads it.
std::atomic<bool> stop_requested{false};

void request_stop(int) {
  stop_requested = true;
}

int fail(const QString& message) {
  std::fprintf(stderr, "orvinta-capture-sim: %s\n", message.toLocal8Bit().constData());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName("orvinta-capture-sim");
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QString::fromStdString("Streams body and face frames, one JSON object per line, to every "
                             "client that connects.\n\n" +
                             orvinta::sim::bone_map_help()));
  parser.addHelpOption();
  orvinta::sim::add_options(parser);
  parser.process(app);
  if (!parser.positionalArguments().isEmpty())
    return fail("unexpected argument " + parser.positionalArguments().front());

  auto options = orvinta::sim::read_options(parser);
  if (auto* error = std::get_if<QString>(&options)) return fail(*error);
  const auto& o = std::get<orvinta::sim::SimOptions>(options);
  orvinta::sim::SourceNotes notes;
  auto factory = orvinta::sim::make_source_factory(o, &notes);
  for (const std::string& warning : notes.warnings)
    std::fprintf(stderr, "orvinta-capture-sim: warning: %s\n", warning.c_str());
  if (auto* error = std::get_if<std::string>(&factory)) {
    // A refused file's match is what the user needs to see to write a bone map.
    if (!notes.match_listing.empty()) std::printf("%s\n", notes.match_listing.c_str());
    return fail(QString::fromStdString(*error));
  }
  for (const std::string& line : notes.info) std::printf("%s\n", line.c_str());
  if (!notes.match_listing.empty()) std::printf("%s\n", notes.match_listing.c_str());
  // The listing is what was asked for: a start for a bone map, not a session.
  if (o.list_matches) return 0;

  orvinta::sim::CaptureServer server(o, std::get<orvinta::sim::SourceFactory>(factory));
  server.set_stats_sink([](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
  QString error;
  if (!server.listen(&error)) return fail(error);
  std::printf("listening on %s:%u\n", o.host.toLocal8Bit().constData(), unsigned(server.port()));
  std::fflush(stdout);

  // Ctrl-C ends the run cleanly, so a recording is complete.
  std::signal(SIGINT, request_stop);
  std::signal(SIGTERM, request_stop);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &server, [&server] {
    if (stop_requested) server.stop();
  });
  poll.start(100);
  QObject::connect(&server, &orvinta::sim::CaptureServer::finished, &app, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  return app.exec();
}
