// How long an automatic reconnection waits before each attempt: half a
// second, doubling, never more than five.
#pragma once

#include <algorithm>

namespace orvinta::stream {

inline constexpr double kFirstRetrySeconds = 0.5;
inline constexpr double kLongestRetrySeconds = 5.0;

// `attempt` counts from 1.
constexpr double reconnect_delay_seconds(int attempt) {
  double delay = kFirstRetrySeconds;
  for (int i = 1; i < attempt && delay < kLongestRetrySeconds; ++i) delay *= 2;
  return std::min(delay, kLongestRetrySeconds);
}

}  // namespace orvinta::stream
