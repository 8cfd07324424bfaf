// The body device's active part: which bones its frames move. The others keep
// the avatar's pose, as the host leaves the legs alone when only the upper
// body is captured.
#pragma once

#include <string>
#include <vector>

#include "device_models.h"

namespace orvinta::standin {

// One flag per bone of `bones`: true where the part moves it. The whole body
// moves every bone; the upper body the host's spine and all below it; the head
// the neck and all below it. A part whose first bone is missing moves nothing.
std::vector<bool> bones_moved(const std::vector<BoneSetup>& bones, const std::string& active_part);

// Puts the T-pose blocks back for the bones the device's part does not move.
void hold_unmoved_bones(const BodyDeviceModel& device, std::vector<double>& values);

}  // namespace orvinta::standin
