// Counts the frames reaching each device across device rebuilds: received in
// total, and applied (received while the manager previews or records).
#pragma once

#include <cstddef>

#include "mocap_manager.h"
#include "rate_meter.h"

namespace orvinta::standin::app {

struct DeviceTally {
  std::size_t received = 0, applied = 0;
  double first_s = -1, last_s = -1;  // seconds since the tally began
  double last_applied_s = -1;
  double longest_gap_s = 0;  // between two applied frames: how long the avatar stood still
  logic::RateMeter meter;

  double average_rate() const;
};

class FrameTally {
 public:
  // After every frame: takes the devices' counts as they are now.
  void update(const MocapManagerModel& manager);
  const DeviceTally& body() const { return body_.tally; }
  const DeviceTally& face() const { return face_.tally; }

 private:
  struct Seen {
    const void* device = nullptr;
    std::size_t count = 0;
    DeviceTally tally;
  };
  void count(Seen& seen, const void* device, std::size_t frames, bool live);

  Clock::time_point begun_ = Clock::now();
  Seen body_, face_;
};

}  // namespace orvinta::standin::app
