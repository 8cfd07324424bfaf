/*
 * Ranks the weights by sorting their indices, only as far as will be shown, then pairs the first
 * ones with their names.
 */
#include "top_expressions.h"

#include <algorithm>
#include <numeric>

namespace orvinta::standin::logic {

std::vector<ExpressionBar> top_expressions(const std::vector<std::string>& names,
                                           const std::vector<double>& weights, std::size_t count) {
  // Indices, not bars, are sorted: only the few shown get their names copied.
  std::vector<std::size_t> order(weights.size());
  std::iota(order.begin(), order.end(), 0);
  const std::size_t shown = std::min(count, order.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                    [&](std::size_t a, std::size_t b) {
                      // partial_sort is not stable, so equal weights need the index to decide:
                      // with 0.2, 0.7, 0.7 and a count of 2, the bars are 1, then 2.
                      return weights[a] > weights[b] || (weights[a] == weights[b] && a < b);
                    });
  std::vector<ExpressionBar> bars;
  bars.reserve(shown);
  for (std::size_t k = 0; k < shown; ++k) {
    const std::size_t i = order[k];
    bars.push_back({i < names.size() ? names[i] : "#" + std::to_string(i), weights[i]});
  }
  return bars;
}

}  // namespace orvinta::standin::logic
