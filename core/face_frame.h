// One face frame: smoothing into the running expression vector, face-part
// strengths, and the remap into the avatar's own expression order. Pure.
#pragma once

#include <array>
#include <vector>

#include "core/expression_tables.h"
#include "core/frame_decoder.h"

namespace orvinta::stream {

struct FaceSettings {
  double sensitivity = 1.0;
  std::array<int, tables::kFacePartCount> strengths{1, 1, 1, 1, 1};  // brow, eye, nose, mouth, jaw
  int profile = -1;    // position in the supported profiles, -1 when unsupported
  long exp_count = 0;  // the avatar's expression count
};

// Updates `exps` (and `exp_array` when the frame gets that far). Returns true
// when the frame reached the device step and `exp_array` holds the weights to
// send; false when it failed on the way (changes made so far stay).
bool apply_face_values(const FrameValues& values, const FaceSettings& settings,
                       std::vector<double>& exps, std::vector<double>& exp_array);

}  // namespace orvinta::stream
