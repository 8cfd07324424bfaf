/*
 * Turns the link's running discard totals into two lines per run of losses: a warning at the first
 * growth and a total at the first refresh without growth.
 */
#include "discard_report.h"

namespace orvinta::standin::app {

std::optional<QString> DiscardReport::update(const HostLinkStats& link) {
  const bool grew = link.items_dropped > seen_items_;
  seen_items_ = link.items_dropped;
  seen_bytes_ = link.bytes_dropped;
  if (grew && !running_) {
    running_ = true;
    return QString(
        "the TCP client is discarding data the plug-in has not read (it fell behind the "
        "stream); the frames in it are lost");
  }
  if (grew || !running_) return std::nullopt;
  running_ = false;
  // With item totals 0, 5, 9, 9 at four refreshes, the second gives the warning, the third nothing
  // and the fourth reports 9 items.
  const std::size_t items = seen_items_ - reported_items_;
  const std::size_t bytes = seen_bytes_ - reported_bytes_;
  reported_items_ = seen_items_;
  reported_bytes_ = seen_bytes_;
  // KiB are rounded up: 2049 bytes show as 3.
  return QString("the TCP client discarded %1 data items (%2 KiB) the plug-in had not read")
      .arg(items)
      .arg((bytes + 1023) / 1024);
}

}  // namespace orvinta::standin::app
