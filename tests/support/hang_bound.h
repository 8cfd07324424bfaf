// How long a test waits for an event before it calls it a hang. Generous on
// purpose: under the sanitizers, on a machine with every core busy, what takes
// milliseconds here may take seconds, and the verdict must not change.
#pragma once

#include <chrono>

namespace orvinta {

inline constexpr int kHangBoundMs = 60'000;
inline constexpr std::chrono::milliseconds kHangBound{kHangBoundMs};

}  // namespace orvinta
