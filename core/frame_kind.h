// The two kinds of frame the stream carries, and how a line names its kind.
#pragma once

#include <string_view>

namespace orvinta::core {

enum class FrameKind { Face, Body };

// A frame's kind by the text of its "type": "bs" is a face frame, anything
// else a body frame.
inline FrameKind frame_kind_of(std::string_view type) {
  return type == "bs" ? FrameKind::Face : FrameKind::Body;
}

}  // namespace orvinta::core
