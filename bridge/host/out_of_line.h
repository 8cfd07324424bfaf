// Keeps a rarely taken function out of its callers, link-time optimisation
// included, so that it does not weigh on a path every frame passes through.
#pragma once

#if defined(_MSC_VER)
#define ORVINTA_OUT_OF_LINE __declspec(noinline)
#else
#define ORVINTA_OUT_OF_LINE __attribute__((noinline))
#endif
