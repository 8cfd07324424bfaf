#include "core/face_frame.h"

#include <algorithm>
#include <cmath>

namespace orvinta::stream {
namespace {

bool smooth(const std::vector<double>& numbers, double s, std::vector<double>& exps) {
  // The frame reaches no further than `exps`, every value is a number: no
  // failure on the way, so one plain loop the compiler vectorises.
  const bool whole =
      numbers.size() <= exps.size() &&
      std::all_of(numbers.begin(), numbers.end(), [](double x) { return std::isfinite(x); });
  if (whole) {
    for (std::size_t k = 0; k < numbers.size(); ++k)
      exps[k] = exps[k] * (1.0 - s) + (numbers[k] / 100.0) * s;
    return true;
  }
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    double x = numbers[k];
    if (k >= exps.size() || !std::isfinite(x)) return false;
    exps[k] = exps[k] * (1.0 - s) + (x / 100.0) * s;
  }
  return true;
}

bool scale_parts(const FaceSettings& settings, std::vector<double>& exps) {
  // The groups hold every index below the expression count once; a factor of
  // 1 leaves each weight's bits as they are.
  const bool all_one = std::all_of(settings.strengths.begin(), settings.strengths.end(),
                                   [](int strength) { return strength == 1; });
  if (all_one) return exps.size() >= tables::kExpressionCount;
  for (std::size_t part = 0; part < tables::kFacePartCount; ++part) {
    for (int j : tables::face_part_groups[part]) {
      if (static_cast<std::size_t>(j) >= exps.size()) return false;
      exps[j] *= settings.strengths[part];
    }
  }
  return true;
}

bool remap(const FaceSettings& settings, const std::vector<double>& exps,
           std::vector<double>& exp_array) {
  if (settings.profile < 0 || settings.profile >= static_cast<int>(tables::kProfileCount))
    return false;
  std::span<const int> mapping = tables::profiles[settings.profile].mapping;
  std::size_t count = settings.exp_count > 0 ? static_cast<std::size_t>(settings.exp_count) : 0;
  count = std::min(count, mapping.size());
  for (std::size_t i = 0; i < count; ++i) {
    int e = mapping[i];
    bool known = e >= 0 && static_cast<std::size_t>(e) < exps.size();
    if ((e != -1 && !known) || i >= exp_array.size()) return false;
    // -1: no weight of the stream drives this expression.
    exp_array[i] = e == -1 ? 0.0 : exps[e];
  }
  return true;
}

}  // namespace

bool apply_face_values(const FrameValues& values, const FaceSettings& settings,
                       std::vector<double>& exps, std::vector<double>& exp_array) {
  if (!values.is_array) return false;
  return smooth(values.numbers, settings.sensitivity, exps) && scale_parts(settings, exps) &&
         remap(settings, exps, exp_array);
}

}  // namespace orvinta::stream
