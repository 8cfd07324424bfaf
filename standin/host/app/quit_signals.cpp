/*
 * Carries a signal out of its handler into the event loop over a socket pair: the handler writes
 * the number to one end, and a notifier on the other reads it and calls the receiver.
 */
#include "quit_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace orvinta::standin::app {
namespace {

int signal_pipe[2] = {-1, -1};

// Only what is safe in a signal handler: one write.
void write_signal(int signo) {
  const unsigned char byte = static_cast<unsigned char>(signo);
  [[maybe_unused]] const ssize_t written = ::write(signal_pipe[0], &byte, 1);
}

}  // namespace

void on_quit_signals(QObject* context, std::function<void(int)> on_signal) {
  static QSocketNotifier* notifier = nullptr;
  // Later calls reuse the pair; if it cannot be made, no handler is installed.
  if (signal_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) != 0) return;
  delete notifier;
  notifier = new QSocketNotifier(signal_pipe[1], QSocketNotifier::Read, context);
  QObject::connect(notifier, &QSocketNotifier::activated, context, [on_signal](int fd) {
    unsigned char byte = 0;
    // One byte per activation: SIGTERM arrives as 15, and bytes still queued activate the notifier
    // again.
    if (::read(fd, &byte, 1) == 1) on_signal(byte);
  });
  QObject::connect(context, &QObject::destroyed, [] { notifier = nullptr; });
  struct sigaction action {};
  action.sa_handler = write_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace orvinta::standin::app
