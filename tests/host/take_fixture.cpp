/*
 * Builds takes out of the core skeleton tables, so that the tests pose the same bones and T-pose
 * values as those tables hold. A take gathers the bone list, the T-pose and, for each frame, a
 * body and a face sample with the same time.
 */
#include "take_fixture.h"

#include <cmath>

#include "core/skeleton_tables.h"
#include "device_models.h"

namespace orvinta::test {

std::vector<standin::BoneSetup> capture_bones() {
  std::vector<standin::BoneSetup> bones;
  for (const auto& record : core::bone_records)
    bones.push_back(
        {std::string(record.name), std::string(record.parent), std::string(record.host_bone)});
  return bones;
}

std::vector<double> capture_t_pose() {
  return {core::t_pose_data.begin(), core::t_pose_data.end()};
}

std::vector<double> moving_frame(std::size_t i) {
  std::vector<double> values = capture_t_pose();
  const double t = static_cast<double>(i);
  values[0] += 3.0 * std::sin(t * 0.3);
  values[2] += 10.0 * t;
  // Bones differ by 0.7 in phase: bone 1 at frame 0 gets 40 * sin(0.7), about 25.8, added to its
  // first angle.
  for (std::size_t b = 0; b < core::kBoneCount; ++b) {
    const double phase = static_cast<double>(b) * 0.7 + t * 0.2;
    values[6 * b + 3] += 40.0 * std::sin(phase);
    values[6 * b + 4] += 120.0 * std::cos(phase * 1.3);
    values[6 * b + 5] += 60.0 * std::sin(phase * 0.9 + 1.0);
  }
  return values;
}

standin::Take capture_take(std::size_t frames) {
  standin::Take take;
  take.avatar = "Kim Lee";
  take.bones = capture_bones();
  take.t_pose = capture_t_pose();
  // The comma in the last name makes the CSV writer quote it.
  take.expression_names = {"Brow_Raise_L", "Jaw_Open", "Mouth, Smile"};
  for (std::size_t i = 0; i < frames; ++i) {
    const double time = static_cast<double>(i) / 60.0;
    take.body.push_back({time, moving_frame(i)});
    take.face.push_back({time, {0.1 * static_cast<double>(i), 0.5, 1.0}});
  }
  return take;
}

}  // namespace orvinta::test
