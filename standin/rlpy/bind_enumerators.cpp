/*
 * Registers the host API's enum types with the Python module; the typed enum arguments of the
 * other bindings can be converted only once this has run.
 */
#include "binding_support.h"

namespace orvinta::standin {

void bind_enumerators(py::module_& m) {
  bind_enum<EMenu>(m);
  bind_enum<EMocapState>(m);
  bind_enum<EBodyActivePart>(m);
  bind_enum<EMotionApplyMode>(m);
  bind_enum<ECoordinateAxis>(m);
  bind_enum<ECoordinateSystem>(m);
  bind_enum<ERotationType>(m);
  bind_enum<ERotationUnit>(m);
  bind_enum<EEulerOrder>(m);
  bind_enum<ECoordinateSpace>(m);
  bind_enum<EPositionUnit>(m);
}

}  // namespace orvinta::standin
