// What the link's light says: a colour and the reason for it, from the link's
// state and health. The panel draws it as a dot with words beside it, so it
// reads without colour too.
#pragma once

#include "core/link_health.h"

namespace orvinta::stream {

enum class LightColour { Green, Amber, Red, Grey };

enum class LightReason {
  Receiving,   // good frames within the last rate window
  NotDriven,   // up, but no device is set up to drive an avatar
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

// `avatar_driven`: the devices are set up for the avatar, so good frames
// reach them.
LinkLight link_light(LinkState state, const LinkStats& stats, bool avatar_driven);

}  // namespace orvinta::stream
