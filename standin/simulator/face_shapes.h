// Looking up a face weight of the stream by its name (names in
// core/expression_tables.h).
#pragma once

#include <string_view>

#include "core/expression_tables.h"

namespace orvinta::sim {

// Index of a shape by its exact name; -1 if there is none.
int face_shape_index(std::string_view name);

}  // namespace orvinta::sim
