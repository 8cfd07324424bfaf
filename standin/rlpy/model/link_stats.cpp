/*
 * One static record backs both the writable and the read-only accessor.
 */
#include "link_stats.h"

namespace orvinta::standin {

LinkStats& mutable_link_stats() {
  static LinkStats stats;
  return stats;
}

const LinkStats& link_stats() {
  return mutable_link_stats();
}

}  // namespace orvinta::standin
