/*
 * Keeps one process-wide record, made on first call; both accessors return it.
 */
#include "host_link_stats.h"

namespace orvinta::standin {

HostLinkStats& mutable_host_link_stats() {
  static HostLinkStats stats;
  return stats;
}

const HostLinkStats& host_link_stats() {
  return mutable_host_link_stats();
}

}  // namespace orvinta::standin
