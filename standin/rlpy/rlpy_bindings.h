// The whole RLPy surface, bound over the models.
#pragma once

#include <pybind11/pybind11.h>

namespace orvinta::standin {

// Binds the whole RLPy surface into `m`; used by the importable module and by
// the stand-in host's embedded module alike.
void bind_rlpy(pybind11::module_& m);

}  // namespace orvinta::standin
