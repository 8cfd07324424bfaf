// Faults a test server injects into the stream: frames cut into separate
// writes, malformed JSON lines, lines with an invalid UTF-8 byte, frames
// behind a byte-order mark. Seeded, so a
// run can be repeated; each client draws from its own generator.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "simulator/line_kind.h"
#include "simulator/sim_options.h"

namespace orvinta::sim {

struct BadLine {
  FaultLine kind;
  std::string line;
};

class FaultInjector {
 public:
  FaultInjector(const FaultOptions& options, std::uint64_t seed);

  // Bad lines to send before the next frame (often none).
  std::vector<BadLine> lines_before_frame();

  // Whether the next frame goes out behind a byte-order mark, which makes
  // the line one a receiver drops (not JSON).
  bool marks_frame();

  // Offsets at which a frame of `size` bytes is cut into separate writes, in
  // increasing order; empty to write it whole.
  std::vector<std::size_t> cut_points(std::size_t size);

 private:
  bool chance(double p);

  FaultOptions options_;
  std::mt19937_64 random_;
};

}  // namespace orvinta::sim
