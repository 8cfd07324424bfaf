// A newly built panel shows the bridge state where the layout's defaults
// would misstate it.
#pragma once

namespace orvinta::panel {

// Runs before the signals are wired, so no handler runs because of it; at the
// load state every control keeps the layout's own state.
void show_bridge_state();

}  // namespace orvinta::panel
