/*
 * Finds a face weight's position by a linear, exact-match search of the name table, giving -1 for
 * an unknown name.
 */
#include "simulator/face_shapes.h"

#include <cstddef>
#include <string_view>

#include "core/expression_tables.h"

namespace orvinta::sim {

int face_shape_index(std::string_view name) {
  for (std::size_t i = 0; i < tables::face_weight_names.size(); ++i)
    if (tables::face_weight_names[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace orvinta::sim
