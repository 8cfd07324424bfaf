// One face frame: smoothing into the running face weights, face-part
// strengths, and the remap into the avatar's own expression order. Pure.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "core/face_parts.h"
#include "core/frame_decoder.h"

namespace orvinta::core {

// A factor per face part, indexed by part id: 1 while the part is on, 0
// while it is off.
using FacePartStrengths = std::array<int, kFacePartCount>;

// Every part on.
inline constexpr FacePartStrengths kFacePartsOn = [] {
  FacePartStrengths strengths{};
  strengths.fill(1);
  return strengths;
}();

// As the bridge starts: each part's strength at load.
inline constexpr FacePartStrengths kFacePartsAtLoad = [] {
  FacePartStrengths strengths{};
  for (std::size_t part = 0; part < kFacePartCount; ++part)
    strengths[part] = face_parts[part].strength_at_load;
  return strengths;
}();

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

}  // namespace orvinta::core
