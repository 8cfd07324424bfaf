// The plug-in descriptor, the same in the entry module and in the bridge.
#pragma once

#include <pybind11/pybind11.h>

namespace orvinta {

// {"ap": "iClone", "ap_version": "8.0"}, "ap" first.
inline pybind11::dict plugin_info() {
  pybind11::dict info;
  info["ap"] = "iClone";
  info["ap_version"] = "8.0";
  return info;
}

}  // namespace orvinta
