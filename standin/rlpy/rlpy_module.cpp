// The importable RLPy, for a plain Python interpreter with no host around it.
#include "rlpy_bindings.h"
#include "window_registration.h"

PYBIND11_MODULE(RLPy, m) {
  orvinta::standin::ensure_application();
  orvinta::standin::bind_rlpy(m);
}
