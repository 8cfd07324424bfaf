#include "loop_watch.h"

#include <algorithm>

#include "link_stats.h"

namespace orvinta::standin::host {

LoopWatch::LoopWatch(QObject* parent) : QObject(parent) {
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &LoopWatch::tick);
  timer_.start(kTickMs);
  since_last_.start();
}

void LoopWatch::tick() {
  const double gap = static_cast<double>(since_last_.nsecsElapsed()) / 1e6;
  since_last_.restart();
  if (link_stats().state != LinkState::Up) return;  // loading and connecting are not streaming
  longest_ms_ = std::max(longest_ms_, gap - kTickMs);
}

}  // namespace orvinta::standin::host
