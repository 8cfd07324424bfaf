// One face frame: smoothing into the running expression vector, face-part
// strengths, and the remap into the avatar's own expression order. Pure.
#pragma once

#include <array>
#include <vector>

#include "core/expression_tables.h"
#include "core/frame_decoder.h"

namespace orvinta::stream {

// A factor per face part, indexed by part id (brow, eye, nose, mouth, jaw):
// 1 while the part is on, 0 while it is off.
using FacePartStrengths = std::array<int, tables::kFacePartCount>;
// Every part starts on.
inline constexpr FacePartStrengths kFacePartsOn = {1, 1, 1, 1, 1};

struct FaceSettings {
  double sensitivity = 1.0;
  FacePartStrengths strengths = kFacePartsOn;
  int profile = -1;    // position in the supported profiles, -1 when unsupported
  long exp_count = 0;  // the avatar's expression count
};

// Updates `face_weights` (and `device_weights` when the frame gets that far). Returns true
// when the frame reached the device step and `device_weights` holds the weights to
// send; false when it failed on the way (changes made so far stay).
bool apply_face_values(const FrameValues& values, const FaceSettings& settings,
                       std::vector<double>& face_weights, std::vector<double>& device_weights);

}  // namespace orvinta::stream
