// Tells the user when the host's TCP client discarded data the plug-in had
// not read yet: once when it starts, once with the total when it has ended.
// Such a loss is the host's, and the plug-in only sees its traces (lines that
// start inside a frame).
#pragma once

#include <QString>
#include <cstddef>
#include <optional>

#include "host_link_stats.h"

namespace orvinta::standin::app {

class DiscardReport {
 public:
  // Called at every status refresh; gives the line to show, if any.
  std::optional<QString> update(const HostLinkStats& link);

 private:
  std::size_t seen_items_ = 0, seen_bytes_ = 0;          // at the last refresh
  std::size_t reported_items_ = 0, reported_bytes_ = 0;  // up to the last ended run
  bool running_ = false;
};

}  // namespace orvinta::standin::app
