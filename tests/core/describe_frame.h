// A short text for a decoded frame, so tables of cases can say what they expect:
// "F[1,2]" for a face frame, "B[n=354]" for a long body frame, "F-" without
// "values", "B!" when "values" is no array.
#pragma once

#include <string>

#include "core/frame_decoder.h"
#include "sample_frames.h"

namespace orvinta::samples {

inline std::string describe(const core::Frame& frame) {
  std::string out = frame.kind == core::FrameKind::Face ? "F" : "B";
  const auto& n = frame.values.numbers;
  if (!frame.values.present) return out + "-";
  if (!frame.values.is_array) return out + "!";
  out += '[';
  if (n.size() > 4) return out + "n=" + std::to_string(n.size()) + "]";
  for (std::size_t i = 0; i < n.size(); ++i) out += (i ? "," : "") + number_text(n[i]);
  return out + "]";
}

}  // namespace orvinta::samples
