// What the link's light says: a colour and the reason for it, from the link's
// state and health. The panel draws it as a dot with words beside it, so it
// reads without colour too.
#pragma once

#include "core/link_health.h"

namespace orvinta::stream {

enum class LightColour { Green, Amber, Red, Grey };

enum class LightReason {
  Receiving,   // good frames within the last rate window
  NoFrames,    // up, but no good frame lately
  AllDropped,  // up, and every recent line was dropped
  Connecting,  // an attempt, the user's or a retry, is under way
  Failed,      // the host reported a failure
  Down,        // no link, and none is being tried
};

struct LinkLight {
  LightColour colour;
  LightReason reason;
};

LinkLight link_light(LinkState state, const LinkStats& stats);

}  // namespace orvinta::stream
