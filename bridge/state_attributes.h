// The bridge state as Python sees it: module attributes by their names, served
// by the module's __getattr__, so host scripts and tests can look at the bridge.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace orvinta {

// The value of the state or table `name`; raises AttributeError for a name
// that is not one (or not set yet).
pybind11::object state_attribute(const std::string& name);

// Every name state_attribute serves right now.
std::vector<std::string> state_attribute_names();

}  // namespace orvinta
