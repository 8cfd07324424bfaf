#include "loop_watch.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <algorithm>

#include "host_link_stats.h"

namespace orvinta::standin::app {

LoopWatch::LoopWatch(QObject* parent) : QObject(parent) {
  clock_.start();
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, &LoopWatch::on_awake);
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
            &LoopWatch::on_about_to_block);
  }
  // Every event, to see where a wait ended: sockets and timers are handled
  // after the wait and before the next wake-up.
  QCoreApplication::instance()->installEventFilter(this);
}

LoopWatch::~LoopWatch() {
  if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool LoopWatch::eventFilter(QObject*, QEvent*) {
  if (wait_start_ns_ >= 0) end_wait(clock_.nsecsElapsed());
  return false;
}

void LoopWatch::on_about_to_block() {
  wait_start_ns_ = clock_.nsecsElapsed();
}

void LoopWatch::end_wait(qint64 now_ns) {
  waited_ns_ += now_ns - wait_start_ns_;
  wait_start_ns_ = -1;
}

void LoopWatch::on_awake() {
  const qint64 now = clock_.nsecsElapsed();
  if (wait_start_ns_ >= 0) end_wait(now);
  // Loading and connecting are not streaming.
  if (turn_start_ns_ >= 0 && host_link_stats().state == LinkState::Up)
    longest_ms_ =
        std::max(longest_ms_, static_cast<double>(now - turn_start_ns_ - waited_ns_) / 1e6);
  turn_start_ns_ = now;
  waited_ns_ = 0;
}

}  // namespace orvinta::standin::app
