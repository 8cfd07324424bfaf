// The face as the viewport shows it: the avatar's most active expressions.
#pragma once

#include <string>
#include <vector>

namespace orvinta::standin::logic {

struct ExpressionBar {
  std::string name;
  double weight;
};

// The `count` largest weights with their names, largest first; ties keep the
// avatar's order. Weights without a name are named by their index.
std::vector<ExpressionBar> top_expressions(const std::vector<std::string>& names,
                                           const std::vector<double>& weights, std::size_t count);

}  // namespace orvinta::standin::logic
