#include "repaint_pacer.h"

#include <algorithm>

namespace orvinta::standin::logic {

RepaintPacer::RepaintPacer(Clock::duration refresh_period)
    : period_(refresh_period), early_(refresh_period / 8) {}

RepaintPacer::Clock::duration RepaintPacer::wait_at(Clock::time_point now) const {
  if (!slot_) return Clock::duration::zero();
  return std::max(Clock::duration::zero(), *slot_ + period_ - early_ - now);
}

void RepaintPacer::repainted(Clock::time_point now) {
  // After a pause the slots start again from now; a repaint ahead of its
  // slot still counts as that slot's, so early ones never add up.
  slot_ = slot_ ? std::max(*slot_ + period_, now) : now;
}

}  // namespace orvinta::standin::logic
