// SIGINT and SIGTERM as a Qt notification: the host ends its session (a
// recording is saved) instead of dying with the take in memory.
#pragma once

#include <QObject>
#include <functional>

namespace orvinta::standin::app {

// `on_signal` runs on the UI thread, from the event loop, with the signal's
// number. Installs the handlers once; a later call replaces the receiver.
void on_quit_signals(QObject* context, std::function<void(int)> on_signal);

}  // namespace orvinta::standin::app
