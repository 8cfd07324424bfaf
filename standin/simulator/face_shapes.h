// The 52 face weights of a face frame, in the ARKit blendshape order.
#pragma once

#include <array>
#include <string_view>

#include "state/expression_tables.h"

namespace orvinta::sim {

extern const std::array<std::string_view, tables::kExpressionCount> face_shape_names;

// Index of a shape by its exact name; -1 if there is none.
int face_shape_index(std::string_view name);

}  // namespace orvinta::sim
