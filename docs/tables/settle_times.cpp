/*
 * Measures how many frames the smoothing needs to follow a sudden step, and prints the result as a
 * table. body_frames() and face_frames() each feed the same target to the plug-in's own step again
 * and again and count the calls until the output has followed. measured_settle_times() does both
 * for each slider value and keeps the slower; settle_table_markdown() runs that measurement anew
 * on each call and adds the seconds at each frame rate.
 */
#include "settle_times.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/body_frame.h"
#include "core/face_frame.h"
#include "core/follow_time.h"
#include "core/skeleton_tables.h"

namespace orvinta::docs {
namespace {

// Also the answer when a step is not followed in time or a body frame is not sent, so 1000 in the
// table can mean a limit reached and not a measurement.
constexpr int kMaxFrames = 1000;
constexpr double kHipStep = 100.0;   // cm
constexpr double kYawStep = 90.0;    // degrees, about y of the hips
constexpr double kWeightStep = 100;  // a face weight from 0 to full

bool followed(double value, double step) {
  return std::abs(value) >= core::kFollowedShare * std::abs(step);
}

// Frames of a body step until both the hips and their yaw followed it.
int body_frames(double sensitivity) {
  core::BodyState state;
  state.quaternions.assign(core::kBoneCount + 1, QQuaternion());
  for (int frame = 1; frame <= kMaxFrames; ++frame) {
    // Filled afresh for each frame because apply_body_values() writes the smoothed pose back into
    // it; the progress from frame to frame is kept in state.
    std::vector<double> values(core::t_pose_data.begin(), core::t_pose_data.end());
    values[0] += kHipStep;
    values[4] = kYawStep;
    if (core::apply_body_values(values, true, sensitivity, state) != core::BodyResult::Send)
      return kMaxFrames;
    if (followed(values[0] - core::t_pose_data[0], kHipStep) && followed(values[4], kYawStep))
      return frame;
  }
  return kMaxFrames;
}

// Frames of a face step until the weight followed it, on a standard face.
int face_frames(double sensitivity) {
  const auto count = static_cast<long>(core::kFaceWeightCount);
  std::vector<double> face_weights(core::kFaceWeightCount, 0.0), device_weights;
  const core::FaceSettings settings{sensitivity, core::kFacePartsOn, 0, count};
  core::FrameValues values{true, true, std::vector<double>(core::kFaceWeightCount, 0.0)};
  values.numbers[0] = kWeightStep;
  for (int frame = 1; frame <= kMaxFrames; ++frame) {
    core::apply_face_values(values, settings, face_weights, device_weights);
    // The weight goes in as 100 but is kept on a scale from 0 to 1, hence the factor: 0.5 here is
    // half of the step.
    if (followed(face_weights[0] * 100.0, kWeightStep)) return frame;
  }
  return kMaxFrames;
}

std::string seconds_text(int frames, int rate) {
  char text[16];
  // 19 frames at 60 fps print as 0.32; the cast keeps the division from dropping the fraction.
  std::snprintf(text, sizeof text, "%.2f", frames / static_cast<double>(rate));
  return text;
}

}  // namespace

std::vector<SettleTime> measured_settle_times() {
  std::vector<SettleTime> times;
  for (int slider = 1; slider <= 10; ++slider) {
    const double sensitivity = slider / 10.0;
    times.push_back({slider, std::max(body_frames(sensitivity), face_frames(sensitivity))});
  }
  return times;
}

std::string settle_table_markdown() {
  std::string out = "| slider | frames to follow 95% of a step |";
  std::string rule = "| ---: | ---: |";
  for (int rate : kTableRates) {
    out += " seconds at " + std::to_string(rate) + " fps |";
    rule += " ---: |";
  }
  out += "\n" + rule + "\n";
  for (const SettleTime& t : measured_settle_times()) {
    out += "| " + std::to_string(t.slider) + " | " + std::to_string(t.frames) + " |";
    for (int rate : kTableRates) out += " " + seconds_text(t.frames, rate) + " |";
    out += "\n";
  }
  return out;
}

std::string slider_tooltip() {
  constexpr int kLayoutValue = 10;
  return core::slider_tooltip(kLayoutValue, {});
}

}  // namespace orvinta::docs
