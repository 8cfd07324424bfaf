// When the viewport repaints for the frames that reach the devices: each
// frame as soon as it comes, but never more often than the screen refreshes.
// Every repaint takes the next refresh slot; a frame may take its slot a
// little early (frames and timers arrive with some jitter), so that a stream
// at the screen's rate keeps every frame, while the slots still hold the
// repaints to the screen's rate on average.
#pragma once

#include <chrono>
#include <optional>

namespace orvinta::standin::logic {

class RepaintPacer {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RepaintPacer(Clock::duration refresh_period);

  // How long a frame that comes at `now` waits before its repaint; zero
  // means at once. Frames that come while one waits join its repaint.
  Clock::duration wait_at(Clock::time_point now) const;
  // The viewport was brought up to the devices at `now`.
  void repainted(Clock::time_point now);
  Clock::duration refresh_period() const { return period_; }

 private:
  Clock::duration period_;
  Clock::duration early_;                  // how far ahead of its slot a repaint may come
  std::optional<Clock::time_point> slot_;  // of the last repaint
};

}  // namespace orvinta::standin::logic
