#include "core/face_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "core/face_parts.h"
#include "core/face_weight_tables.h"

namespace orvinta::core {
namespace {

bool smooth(const std::vector<double>& numbers, double s, std::vector<double>& face_weights) {
  // The frame reaches no further than `face_weights`, every value is a number: no
  // failure on the way, so one plain loop the compiler vectorises.
  const bool whole =
      numbers.size() <= face_weights.size() &&
      std::all_of(numbers.begin(), numbers.end(), [](double x) { return std::isfinite(x); });
  if (whole) {
    for (std::size_t k = 0; k < numbers.size(); ++k)
      face_weights[k] = face_weights[k] * (1.0 - s) + (numbers[k] / 100.0) * s;
    return true;
  }
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    double x = numbers[k];
    if (k >= face_weights.size() || !std::isfinite(x)) return false;
    face_weights[k] = face_weights[k] * (1.0 - s) + (x / 100.0) * s;
  }
  return true;
}

bool scale_parts(const FaceSettings& settings, std::vector<double>& face_weights) {
  // The groups hold every face weight index once; a factor of
  // 1 leaves each weight's bits as they are.
  const bool all_one = std::all_of(settings.strengths.begin(), settings.strengths.end(),
                                   [](int strength) { return strength == 1; });
  if (all_one) return face_weights.size() >= kFaceWeightCount;
  for (std::size_t part = 0; part < kFacePartCount; ++part) {
    for (int j : face_parts[part].weight_ids) {
      if (static_cast<std::size_t>(j) >= face_weights.size()) return false;
      face_weights[j] *= settings.strengths[part];
    }
  }
  return true;
}

bool remap(const FaceSettings& settings, const std::vector<double>& face_weights,
           std::vector<double>& device_weights) {
  if (settings.profile < 0 || settings.profile >= static_cast<int>(kProfileCount)) return false;
  std::span<const int> mapping = profiles[settings.profile].mapping;
  std::size_t count = settings.exp_count > 0 ? static_cast<std::size_t>(settings.exp_count) : 0;
  count = std::min(count, mapping.size());
  for (std::size_t i = 0; i < count; ++i) {
    int e = mapping[i];
    bool known = e >= 0 && static_cast<std::size_t>(e) < face_weights.size();
    if ((e != -1 && !known) || i >= device_weights.size()) return false;
    // -1: no weight of the stream drives this expression.
    device_weights[i] = e == -1 ? 0.0 : face_weights[e];
  }
  return true;
}

}  // namespace

bool apply_face_values(const FrameValues& values, const FaceSettings& settings,
                       std::vector<double>& face_weights, std::vector<double>& device_weights) {
  if (!values.is_array) return false;
  return smooth(values.numbers, settings.sensitivity, face_weights) &&
         scale_parts(settings, face_weights) && remap(settings, face_weights, device_weights);
}

}  // namespace orvinta::core
