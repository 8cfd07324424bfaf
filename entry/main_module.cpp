// The module the host's plug-in loader loads. It carries the descriptor and
// two entry functions; the bridge itself loads only when an entry runs, so the
// host can read the descriptor without any of the bridge's load-time effects.
#include <pybind11/pybind11.h>

#include "host/plugin_info.h"

namespace py = pybind11;

PYBIND11_MODULE(main, m) {
  m.attr("rl_plugin_info") = orvinta::plugin_info();

  py::object module = m;
  m.def(
      "run_script",
      // Looked up at call time, so a replaced initialize_plugin is the one that runs.
      [module] { module.attr("initialize_plugin")(); }, "Does what initialize_plugin does.");
  m.def(
      "initialize_plugin", [] { py::module_::import("OrvintaMoCap").attr("initialize")(); },
      "Loads the bridge (once) and adds its menu entry.");
}
