#include "frame_tally.h"

#include <algorithm>

#include "mocap_manager.h"

namespace orvinta::standin::app {

double DeviceTally::average_rate() const {
  const double span = last_s - first_s;
  // The first frame opens the span, so it is left out: 61 frames over 2 s give 60 / 2 = 30 fps.
  return received > 1 && span > 0 ? static_cast<double>(received - 1) / span : 0.0;
}

void FrameTally::count(Seen& seen, const void* device, std::size_t frames, bool live) {
  const auto now = Clock::now();
  DeviceTally& tally = seen.tally;
  if (!device) return tally.meter.sample(tally.received, now);
  // A new device (the plug-in rebuilds them) counts from zero.
  if (device != seen.device || frames < seen.count) seen.device = device, seen.count = 0;
  const std::size_t fresh = frames - seen.count;
  if (fresh == 0) return tally.meter.sample(tally.received, now);  // lets the rate fall to 0
  seen.count = frames;
  const double t = std::chrono::duration<double>(now - begun_).count();
  if (tally.received == 0) tally.first_s = t;
  tally.last_s = t;
  tally.received += fresh;
  if (live) {
    tally.applied += fresh;
    if (tally.last_applied_s >= 0)
      tally.longest_gap_s = std::max(tally.longest_gap_s, t - tally.last_applied_s);
    tally.last_applied_s = t;
  }
  tally.meter.sample(tally.received, now);
}

void FrameTally::update(const MocapManagerModel& manager) {
  const bool live = manager.state() != MocapState::Idle;
  const BodyDeviceModel* body = manager.body_device();
  const FacialDeviceModel* face = manager.facial_device();
  count(body_, body, body ? body->frames_received : 0, live);
  count(face_, face, face ? face->frames_received : 0, live);
}

}  // namespace orvinta::standin::app
