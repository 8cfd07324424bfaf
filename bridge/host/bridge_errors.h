// The bridge's own errors, for the layers that do not know Python. Each
// stands for the error a script of the host would get; python_errors.cpp
// raises that one, with the same text.
#pragma once

#include <stdexcept>

namespace orvinta {

// A value an operation cannot take: Python's ValueError.
class InvalidValue : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A position outside a list: Python's IndexError.
class OutOfRange : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

}  // namespace orvinta
