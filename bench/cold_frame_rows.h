// Frames as a host sees them: between two notifications the host's own work
// (painting a viewport, its UI) has pushed the plug-in out of the caches.
#pragma once

namespace orvinta::bench {

void register_cold_rows();
// The medians and p90s of the cold rows that ran.
void print_cold_table();

}  // namespace orvinta::bench
