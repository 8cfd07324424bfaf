// The body take on the take's own clock. A BVH file has one fixed frame time,
// while body frames arrive as the link delivers them: steadily, or with a gap
// when the server stalls and then a burst. Frame k of the file shows the pose
// the device held k frame times after the take began, as the face CSV's time
// column counts, so that body and face of one take stay on one timeline.
#pragma once

#include <vector>

#include "device_models.h"

namespace orvinta::standin::logic {

// How far a frame's pose may stand from its place on the clock before the
// clock wins: over a gap the last pose is held, in a burst a newer pose takes
// the place of an older one, until the clock is back on the stream's time.
// Steady streams keep every frame they sent.
inline constexpr double kTimelineSlack = 0.1;  // s

// Seconds per frame of the stream's steady rate: the samples' spacing fitted
// over the seconds whose count ran near the typical one (gaps and bursts left
// out), or the mean over the take when it is too short to tell; 1/30 s when
// the samples tell nothing. At most 240 frames a second, more than any
// capture device sends.
double frame_time(const std::vector<BodySample>& samples);

struct BodyTimeline {
  double frame_time;
  // The sample each frame shows, every kept sample once and in order, and
  // held ones again; null for none.
  std::vector<const BodySample*> frames;
};
BodyTimeline body_timeline(const std::vector<BodySample>& samples);

}  // namespace orvinta::standin::logic
