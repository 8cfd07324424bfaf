// Text of the frames as the server writes them: one compact JSON object per
// line, numbers with at most four decimals.
#pragma once

#include <span>
#include <string>

#include "core/expression_tables.h"
#include "core/skeleton_tables.h"

namespace orvinta::sim {

using BodyValues = std::array<double, tables::kBodyValueCount>;
using FaceValues = std::array<double, tables::kExpressionCount>;

// Appends `value` rounded to four decimals, without trailing zeros ("-0" as "0").
void append_number(std::string& out, double value);

std::string body_line(std::span<const double, tables::kBodyValueCount> values);
std::string face_line(std::span<const double, tables::kExpressionCount> values);

}  // namespace orvinta::sim
