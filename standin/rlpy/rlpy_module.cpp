// The importable RLPy, for a plain Python interpreter with no host around it.
#include "standin_api.h"

PYBIND11_MODULE(RLPy, m) {
  orvinta::standin::ensure_application();
  orvinta::standin::bind_rlpy(m);
}
