// What a line the simulator sends is: a frame, of the stream's own kinds, or
// one of the fault lines it injects. Fault lines are counted as lines too, so
// a hook sees every line that left the server.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <variant>

#include "core/frame_kind.h"

namespace orvinta::sim {

// Lines that are no frame: not JSON (or not a frame object), and not UTF-8.
enum class FaultLine { Malformed, BadUtf8 };

using LineKind = std::variant<core::FrameKind, FaultLine>;

inline bool is_real_frame(const LineKind& kind) {
  return std::holds_alternative<core::FrameKind>(kind);
}

// Compares with either kind of line without spelling the variant out.
inline bool operator==(const LineKind& kind, core::FrameKind frame) {
  const auto* held = std::get_if<core::FrameKind>(&kind);
  return held && *held == frame;
}
inline bool operator==(const LineKind& kind, FaultLine fault) {
  const auto* held = std::get_if<FaultLine>(&kind);
  return held && *held == fault;
}

// Called once per line when its last byte has been handed to the socket. `line`
// has no line feed. seq counts the lines of one client's stream from 0.
using FrameHook = std::function<void(std::uint64_t seq, LineKind kind, std::string_view line)>;

}  // namespace orvinta::sim
