// The data notification: the received item is fetched, cut into frames, and
// every frame is applied to the face or the body device.
#pragma once

#include "core/frame_decoder.h"

namespace orvinta::stream {

// The data items the host's client may keep for the plug-in
// (SetMaximumDataCount); it discards the oldest beyond them.
inline constexpr long kMaxDataItems = 100;

// NetworkEventCallback.OnDataReceived's frames; true when the host refused one.
bool apply_received_item();

// One face frame's "values" to the face device; false when the face step
// refused them.
bool apply_face_frame(const core::FrameValues& values);

// One body frame's "values", smoothed in place, to the body device; false when
// the body step refused them.
bool apply_body_frame(core::FrameValues& values);

}  // namespace orvinta::stream
