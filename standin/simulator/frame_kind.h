// What a line of the stream is. Fault lines are counted as frames too, so a
// hook sees every line that left the server.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace orvinta::sim {

enum class FrameKind { body, face, malformed, bad_utf8 };

inline bool is_real_frame(FrameKind kind) {
  return kind == FrameKind::body || kind == FrameKind::face;
}

// Called once per line when its last byte has been handed to the socket. `line`
// has no line feed. seq counts the lines of one client's stream from 0.
using FrameHook = std::function<void(std::uint64_t seq, FrameKind kind, std::string_view line)>;

}  // namespace orvinta::sim
