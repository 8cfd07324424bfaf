// Measures how long the event loop was held up while the link is up: a short
// timer notes how late each of its ticks came. For the host's --measure
// report, not for tests.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace orvinta::standin::host {

class LoopWatch : public QObject {
 public:
  static constexpr int kTickMs = 5;
  explicit LoopWatch(QObject* parent);
  // The longest time beyond a tick's due time, in milliseconds.
  double longest_stall_ms() const { return longest_ms_; }

 private:
  void tick();

  QTimer timer_;
  QElapsedTimer since_last_;
  double longest_ms_ = 0;
};

}  // namespace orvinta::standin::host
