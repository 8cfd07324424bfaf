// The smoothing's time to follow, at the rates that arrive.
#include "core/follow_time.h"

#include <gtest/gtest.h>

#include <string>

namespace orvinta::core {
namespace {

// Checks how many frames the smoothing needs to cover 95% of a sudden change, and how the slider's
// tooltip turns that count into seconds. At 0.1 a tenth of the gap closes per frame: 0.9^28 is
// about 0.052 and 0.9^29 about 0.047, so 29 is the first count to leave under 5%.
TEST(follow_time, no_time_at_zero_and_one_frame_at_one) {
  EXPECT_EQ(frames_to_follow(0.0), std::nullopt);
  EXPECT_EQ(frames_to_follow(-0.5), std::nullopt);
  EXPECT_EQ(frames_to_follow(1.0), 1);
  EXPECT_EQ(frames_to_follow(0.1), 29);
}

// Seconds are frames divided by the rate: 29 / 120 gives 0.24 and 6 / 60 gives 0.10. With nothing
// arriving, 60 a second is assumed, and rates are shown rounded, 119.6 as 120.
TEST(follow_time, tooltip_gives_the_time_at_the_rates_arriving_now) {
  const struct {
    const char* name;
    int slider;
    ArrivingRates rates;
    std::string smooth_end;  // what follows "it takes 29 frames, "
    std::string as_set;      // the sentence on the value set, empty at either end
  } cases[] = {
      {"nothing_arrives", 1, {}, "0.48 s at 60 frames a second", ""},
      {"thirty_of_each", 1, {30, 30}, "0.97 s at the 30 fps arriving now", ""},
      {"body_alone",
       4,
       {120, 0},
       "0.24 s at the 120 fps arriving now",
       " At 4, as set now: 6 frames, 0.05 s."},
      {"face_at_half_the_body_rate",
       4,
       {119.6, 60.2},
       "0.24 s for the body at the 120 fps arriving now and 0.48 s for the face at its 60 fps",
       " At 4, as set now: 6 frames, body 0.05 s, face 0.10 s."},
      {"live_end", 10, {30, 30}, "0.97 s at the 30 fps arriving now", ""},
  };
  for (const auto& c : cases) {
    const std::string expected =
        "How closely the avatar follows the stream. At 1 (Smooth) it takes 29 frames, " +
        c.smooth_end +
        ", to follow 95% of a sudden movement; at 10 (Live) it follows within 1 frame: every "
        "frame is passed on as it comes." +
        c.as_set;
    EXPECT_EQ(slider_tooltip(c.slider, c.rates), expected) << c.name;
  }
}

}  // namespace
}  // namespace orvinta::core
