// For programs that embed Python and offer RLPy built in (the stand-in host
// window, the tests). Put ORVINTA_EMBED_RLPY() at namespace scope in exactly
// one source file of the executable; `import RLPy` then finds it.
#pragma once

#include <pybind11/embed.h>

#include "rlpy_bindings.h"

#define ORVINTA_EMBED_RLPY()          \
  PYBIND11_EMBEDDED_MODULE(RLPy, m) { \
    orvinta::standin::bind_rlpy(m);   \
  }
