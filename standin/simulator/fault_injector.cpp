#include "simulator/fault_injector.h"

#include <algorithm>
#include <string_view>

namespace orvinta::sim {
namespace {

// Lines a receiver must drop without losing its neighbours.
constexpr std::string_view malformed_lines[] = {
    R"({"type":"body","values":[0,87.9,0.2,0,0)",                // cut short
    R"({"type":"bs","values":[1,2,3]}})",                        // a stray brace after the object
    R"({"type":"bs" "values":[0]})",                             // a missing comma
    R"({"type":"body","values":[1,2,]})",                        // a trailing comma
    R"({"type":"bs","values":[0]} {"type":"bs","values":[0]})",  // two values on one line
    "not a frame",
    "   ",
};

constexpr std::string_view bad_utf8_lines[] = {
    "{\"type\":\"bs\",\"values\":[0],\"note\":\"\xff\"}",     // a byte that is never UTF-8
    "{\"type\":\"b\xc3s\",\"values\":[0]}",                   // a lead byte without its tail
    "{\"type\":\"body\",\"\xed\xa0\x80\":1,\"values\":[0]}",  // an encoded surrogate
};

template <std::size_t N>
std::string pick(const std::string_view (&lines)[N], std::mt19937_64& random) {
  return std::string(lines[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)]);
}

}  // namespace

FaultInjector::FaultInjector(const FaultOptions& options, std::uint64_t seed)
    : options_(options), random_(seed) {}

bool FaultInjector::chance(double p) {
  if (!(p > 0.0)) return false;
  return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p;
}

std::vector<BadLine> FaultInjector::lines_before_frame() {
  std::vector<BadLine> lines;
  if (chance(options_.malformed))
    lines.push_back({FaultLine::Malformed, pick(malformed_lines, random_)});
  if (chance(options_.bad_utf8))
    lines.push_back({FaultLine::BadUtf8, pick(bad_utf8_lines, random_)});
  return lines;
}

bool FaultInjector::marks_frame() {
  return chance(options_.byte_order_mark);
}

std::vector<std::size_t> FaultInjector::cut_points(std::size_t size) {
  if (size < 3 || !chance(options_.split)) return {};
  const std::size_t pieces = std::uniform_int_distribution<std::size_t>(2, 3)(random_);
  std::uniform_int_distribution<std::size_t> offset(1, size - 1);
  std::vector<std::size_t> cuts;
  while (cuts.size() + 1 < pieces) {
    const std::size_t cut = offset(random_);
    if (std::find(cuts.begin(), cuts.end(), cut) == cuts.end()) cuts.push_back(cut);
  }
  std::sort(cuts.begin(), cuts.end());
  return cuts;
}

}  // namespace orvinta::sim
