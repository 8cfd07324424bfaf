#include "rate_meter.h"

namespace orvinta::standin::logic {

void RateMeter::sample(std::size_t count, Clock::time_point now) {
  if (!samples_.empty() && count < samples_.back().second) samples_.clear();
  samples_.emplace_back(now, count);
  // Keep one sample at or before the window's start so the span covers it.
  while (samples_.size() > 2 && now - samples_[1].first >= window_) samples_.pop_front();
}

double RateMeter::rate() const {
  if (samples_.size() < 2) return 0.0;
  const auto& [t0, n0] = samples_.front();
  const auto& [t1, n1] = samples_.back();
  const double span = std::chrono::duration<double>(t1 - t0).count();
  return span > 0 ? static_cast<double>(n1 - n0) / span : 0.0;
}

}  // namespace orvinta::standin::logic
