// Checks of the Python error a call raises, in the manner of {fmt}'s
// EXPECT_THROW_MSG: the call must raise, the error must be of the given type,
// and its text must hold the given words.
#pragma once

#include <gtest/gtest.h>
#include <pybind11/pybind11.h>

#include <string>

namespace orvinta::testing {

// The error `call` raised, as the Python exception object; None (and a
// failed test) when it raised nothing.
template <class Call>
pybind11::object raised_error(Call&& call) {
  try {
    call();
  } catch (pybind11::error_already_set& e) {
    return e.value();
  }
  ADD_FAILURE() << "no Python error was raised";
  return pybind11::none();
}

inline ::testing::AssertionResult is_error(const pybind11::object& error, PyObject* type,
                                           const std::string& words) {
  if (error.is_none()) return ::testing::AssertionFailure() << "no error";
  const std::string text = pybind11::str(error);
  if (!PyObject_IsInstance(error.ptr(), type))
    return ::testing::AssertionFailure()
           << pybind11::str(pybind11::type::of(error).attr("__name__")).cast<std::string>() << ": "
           << text;
  if (text.find(words) == std::string::npos)
    return ::testing::AssertionFailure() << "'" << text << "' lacks '" << words << "'";
  return ::testing::AssertionSuccess();
}

}  // namespace orvinta::testing

#define EXPECT_PY_ERROR(statement, type, words)                                                  \
  EXPECT_TRUE(::orvinta::testing::is_error(::orvinta::testing::raised_error([&] { statement; }), \
                                           type, words))
