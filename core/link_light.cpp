/*
 * Turns the link's state, and while it is up its frame statistics, into one colour and reason; the
 * first test that holds decides.
 */
#include "core/link_light.h"

namespace orvinta::stream {
namespace {

// Green needs a good frame within the window the rates are counted over.
bool frames_arrive(const LinkStats& stats) {
  // An empty optional ends the test before the dereference; a frame exactly kRateWindow old still
  // counts.
  return stats.seconds_since_frame && *stats.seconds_since_frame <= LinkHealth::kRateWindow;
}

}  // namespace

LinkLight link_light(LinkState state, const LinkStats& stats, bool avatar_driven) {
  switch (state) {
    case LinkState::Up:
      if (!avatar_driven) return {LightColour::Amber, LightReason::NotDriven};
      // Asked before the drops, so dropped lines among good frames leave the light green.
      if (frames_arrive(stats)) return {LightColour::Green, LightReason::Receiving};
      if (stats.recent_drops > 0) return {LightColour::Amber, LightReason::AllDropped};
      return {LightColour::Amber, LightReason::NoFrames};
    case LinkState::Connecting:
    case LinkState::Reconnecting:
      return {LightColour::Amber, LightReason::Connecting};
    case LinkState::Failed:
      return {LightColour::Red, LightReason::Failed};
    case LinkState::Down:
      break;
  }
  return {LightColour::Grey, LightReason::Down};
}

}  // namespace orvinta::stream
