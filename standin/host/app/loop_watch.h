// Measures how long the event loop keeps the window waiting while the link is
// up: the busy time of each loop turn, from one wake-up to the next less the
// time spent blocked for new events. It listens to the event dispatcher and
// notes the first event after each wait; it adds no timer or wake-up of its
// own, so that measuring does not load the loop it measures. For the host's
// --measure report, not for tests.
#pragma once

#include <QElapsedTimer>
#include <QObject>

namespace orvinta::standin::app {

class LoopWatch : public QObject {
 public:
  explicit LoopWatch(QObject* parent);
  ~LoopWatch() override;
  // The busiest turn while the link was up, in milliseconds.
  double longest_stall_ms() const { return longest_ms_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void on_awake();
  void on_about_to_block();
  void end_wait(qint64 now_ns);

  QElapsedTimer clock_;
  qint64 turn_start_ns_ = -1;
  qint64 wait_start_ns_ = -1;  // while blocked for new events
  qint64 waited_ns_ = 0;       // in this turn
  double longest_ms_ = 0;
};

}  // namespace orvinta::standin::app
