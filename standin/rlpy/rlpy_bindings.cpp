/*
 * Fills one Python module by passing it to a binder per area, enumerators first.
 */
#include "binding_support.h"

namespace orvinta::standin {

void bind_rlpy(py::module_& m) {
  m.doc() = "Stand-in for the animation host's scripting API";
  bind_enumerators(m);
  bind_scene(m);
  bind_ui(m);
  bind_mocap(m);
  bind_tcp(m);
  bind_standin_extras(m);
}

}  // namespace orvinta::standin
