// Text of the frames as the server writes them: one compact JSON object per
// line, numbers with at most four decimals.
#pragma once

#include <span>
#include <string>

#include "core/face_weight_tables.h"
#include "core/skeleton_tables.h"

namespace orvinta::sim {

using BodyValues = std::array<double, core::kBodyValueCount>;
using FaceValues = std::array<double, core::kFaceWeightCount>;

// Appends `value` rounded to four decimals, without trailing zeros ("-0" as "0").
void append_number(std::string& out, double value);

std::string body_line(std::span<const double, core::kBodyValueCount> values);
std::string face_line(std::span<const double, core::kFaceWeightCount> values);

}  // namespace orvinta::sim
