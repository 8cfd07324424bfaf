// Frames as a capture server writes them, for the core tests and benchmarks:
// one JSON object per line, numbers in the server's short decimal form.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/face_weight_tables.h"
#include "core/skeleton_tables.h"

namespace orvinta::samples {

inline std::string number_text(double value) {
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%.6g", value);
  return std::string(buf, static_cast<std::size_t>(n));
}

inline std::string frame_line(std::string_view type, const std::vector<double>& values) {
  std::string line = "{\"type\":\"";
  line += type;
  line += "\",\"values\":[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) line += ',';
    line += number_text(values[i]);
  }
  return line + "]}\n";
}

// The T-pose with a pose on top: every bone turned a little, frame by frame.
inline std::vector<double> body_values(int frame = 0) {
  std::vector<double> v(core::t_pose_data.begin(), core::t_pose_data.end());
  for (std::size_t bone = 0; bone < core::kBoneCount; ++bone) {
    double phase = 0.1 * frame + 0.37 * static_cast<double>(bone);
    v[bone * core::kBlockSize + 3] += 25.0 * std::sin(phase);
    v[bone * core::kBlockSize + 4] += 40.0 * std::cos(phase);
    v[bone * core::kBlockSize + 5] += 15.0 * std::sin(2 * phase);
  }
  v[0] += 3.0 * std::sin(0.05 * frame);
  return v;
}

// 52 weights between 0 and 100, as the face tracker sends them.
inline std::vector<double> face_values(int frame = 0) {
  std::vector<double> v(core::kFaceWeightCount);
  for (std::size_t k = 0; k < v.size(); ++k)
    v[k] = 50.0 + 50.0 * std::sin(0.2 * frame + 0.5 * static_cast<double>(k));
  return v;
}

// Full-precision doubles, as Python's json.dumps writes random floats: a
// small irrational offset gives every number its 17 significant digits.
inline std::vector<double> with_all_digits(std::vector<double> values) {
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] += 1e-3 * std::sin(1.7 * static_cast<double>(i + 1));
  return values;
}

inline std::string body_line(int frame = 0) {
  return frame_line("body", body_values(frame));
}
inline std::string face_line(int frame = 0) {
  return frame_line("bs", face_values(frame));
}

// ASCII text as a server writing UTF-16 sends it, little or big end first.
inline std::string utf16(std::string_view text, bool little_endian = true) {
  std::string out;
  for (const char c : text) {
    out += little_endian ? c : '\0';
    out += little_endian ? '\0' : c;
  }
  return out;
}

inline std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace orvinta::samples
