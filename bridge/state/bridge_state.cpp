#include "state/bridge_state.h"

#include <memory>
#include <stdexcept>

#include "state/studio_settings.h"

namespace orvinta::state {
namespace {

// Lives as long as the process: the host unloads extension modules only at
// exit, after its interpreter is gone, when host references must not be
// released any more.
BridgeState* the_state = nullptr;

}  // namespace

BridgeState& bridge() {
  if (!the_state) throw std::logic_error("the bridge state is not loaded");
  return *the_state;
}

void load_bridge_state() {
  host::import_host_module();
  auto loading = std::make_unique<BridgeState>();
  loading->tcp_client = host::TcpClient::create();
  loading->mocap_manager = host::GetMocapManager();
  settings::restore_studio_setup(*loading);
  the_state = loading.release();
}

}  // namespace orvinta::state
