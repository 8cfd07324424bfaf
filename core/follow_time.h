// How long the smoothing takes to follow a sudden movement. It works per
// frame, so the time depends on the rate frames arrive at: the same slider
// value follows twice as fast at 120 frames a second as at 60. Pure.
#pragma once

#include <optional>
#include <string>

namespace orvinta::core {

inline constexpr double kFollowedShare = 0.95;   // of a step, "followed"
inline constexpr double kUsualFrameRate = 60.0;  // frames a second of a usual capture

// Frames until a step is followed to kFollowedShare at the smoothing factor
// `sensitivity`: 1 at 1 (a frame passes unchanged); none at 0 or below,
// where nothing is followed.
std::optional<int> frames_to_follow(double sensitivity);

// The rates body and face frames arrive at now; 0 for a kind that does not.
struct ArrivingRates {
  double body_fps = 0;
  double face_fps = 0;
};

// The sensitivity slider's tooltip: how long the ends of its range take to
// follow at the rates arriving now (at 60 frames a second when none
// arrive), and the value it is set to.
std::string slider_tooltip(int slider, ArrivingRates rates);

}  // namespace orvinta::core
