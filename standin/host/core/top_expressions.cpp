/*
 * Pairs weights with names and returns the `count` largest, highest first.
 */
#include "top_expressions.h"

#include <algorithm>

namespace orvinta::standin::host {

std::vector<ExpressionBar> top_expressions(const std::vector<std::string>& names,
                                           const std::vector<double>& weights, std::size_t count) {
  std::vector<ExpressionBar> bars;
  // A weight without a name shows its index, such as "#5"; names without a weight are ignored.
  for (std::size_t i = 0; i < weights.size(); ++i)
    bars.push_back({i < names.size() ? names[i] : "#" + std::to_string(i), weights[i]});
  // Stable, so equal weights keep their index order from call to call.
  std::stable_sort(bars.begin(), bars.end(), [](const ExpressionBar& a, const ExpressionBar& b) {
    return a.weight > b.weight;
  });
  if (bars.size() > count) bars.resize(count);
  return bars;
}

}  // namespace orvinta::standin::host
