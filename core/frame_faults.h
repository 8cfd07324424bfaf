// What is wrong with a frame's "values", asked only after the face or body step
// refused the frame. Nothing wrong means the frame was refused for a reason of
// the plug-in's own (no avatar chosen yet, a face profile it does not support):
// the line is then not counted as dropped.
#pragma once

#include <cstddef>
#include <optional>

#include "core/drop_reason.h"
#include "core/frame_decoder.h"

namespace orvinta::core {

std::optional<DropReason> body_values_fault(const FrameValues& values);

// `max_weights`: the avatar's expression count, the most weights a face frame may carry.
std::optional<DropReason> face_values_fault(const FrameValues& values, std::size_t max_weights);

}  // namespace orvinta::core
