// Frames per second from a running frame count, over a sliding window.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <utility>

namespace orvinta::standin::logic {

class RateMeter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RateMeter(Clock::duration window = std::chrono::seconds(1)) : window_(window) {}

  // Records the device's frame count as seen at `now`. A count that went down
  // (a new device) starts the meter again.
  void sample(std::size_t count, Clock::time_point now);
  double rate() const;

 private:
  Clock::duration window_;
  std::deque<std::pair<Clock::time_point, std::size_t>> samples_;
};

}  // namespace orvinta::standin::logic
