// A clean RLPy for each test: default scene, no devices, idle, empty journal.
#pragma once

#include <gtest/gtest.h>
#include <pybind11/embed.h>

#include <functional>
#include <string>

#include "hang_bound.h"
#include "journal.h"

namespace py = pybind11;

class rlpy : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs Python source with RLPy imported; the names it binds stay in `scope`.
  void run(const std::string& code);
  py::object eval(const std::string& expression);
  // The name of the exception type the statement raises, or "" if none.
  std::string error_of(const std::string& statement);
  // The journal's call names, oldest first.
  std::vector<std::string> journal_calls() const;

  py::dict scope;
};

// Pumps the Qt event loop until `done` holds or `limit_ms` passes; the caller
// asserts on what it waited for.
bool pump_until(const std::function<bool()>& done, int limit_ms = orvinta::kHangBoundMs);
