#include "core/follow_time.h"

#include <cmath>
#include <cstdio>

namespace orvinta::core {
namespace {

constexpr int kSmoothest = 1, kLive = 10;  // the slider's ends, in tenths

std::string seconds(int frames, long rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", frames / static_cast<double>(rate));
  return text;
}

struct Rates {
  long body, face;  // whole frames a second, 0 for none
  bool none() const { return body <= 0 && face <= 0; }
  // One rate says it all: one kind arrives, or both at the same rate.
  bool single() const { return body <= 0 || face <= 0 || body == face; }
  long the_one() const { return body > face ? body : face; }
};

// "0.48 s at 60 frames a second", "0.97 s at the 30 fps arriving now",
// "0.24 s for the body at the 120 fps arriving now and 0.48 s for the face at its 60 fps"
std::string time_at_rates(int frames, const Rates& r) {
  if (r.none())
    return seconds(frames, static_cast<long>(kUsualFrameRate)) + " at 60 frames a second";
  if (r.single())
    return seconds(frames, r.the_one()) + " at the " + std::to_string(r.the_one()) +
           " fps arriving now";
  return seconds(frames, r.body) + " for the body at the " + std::to_string(r.body) +
         " fps arriving now and " + seconds(frames, r.face) + " for the face at its " +
         std::to_string(r.face) + " fps";
}

// "0.20 s", "body 0.05 s, face 0.10 s"
std::string short_time(int frames, const Rates& r) {
  if (r.none()) return seconds(frames, static_cast<long>(kUsualFrameRate));
  if (r.single()) return seconds(frames, r.the_one());
  return "body " + seconds(frames, r.body) + ", face " + seconds(frames, r.face);
}

std::string frames_text(int frames) {
  return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

}  // namespace

std::optional<int> frames_to_follow(double sensitivity) {
  if (!(sensitivity > 0)) return std::nullopt;
  if (sensitivity >= 1) return 1;
  // The share left after n frames is (1 - sensitivity)^n.
  const double frames = std::log(1 - kFollowedShare) / std::log(1 - sensitivity);
  return static_cast<int>(std::ceil(frames - 1e-9));
}

std::string slider_tooltip(int slider, ArrivingRates rates) {
  const Rates r{std::lround(rates.body_fps), std::lround(rates.face_fps)};
  const int smooth = frames_to_follow(kSmoothest / 10.0).value_or(0);
  const int live = frames_to_follow(kLive / 10.0).value_or(0);
  std::string text = "How closely the avatar follows the stream. At " + std::to_string(kSmoothest) +
                     " (Smooth) it takes " + frames_text(smooth) + ", " + time_at_rates(smooth, r) +
                     ", to follow 95% of a sudden movement; at " + std::to_string(kLive) +
                     " (Live) it follows within " + frames_text(live) +
                     ": every frame is passed on as it comes.";
  const auto now = frames_to_follow(slider / 10.0);
  if (slider > kSmoothest && slider < kLive && now)
    text += " At " + std::to_string(slider) + ", as set now: " + frames_text(*now) + ", " +
            short_time(*now, r) + ".";
  return text;
}

}  // namespace orvinta::core
