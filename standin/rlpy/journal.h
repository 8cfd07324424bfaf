// The call journal that tests read: every call into RLPy with its arguments.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>
#include <vector>

namespace orvinta::standin {

// Every call into RLPy: "Class.Method" (or "Class" for a constructor) and the
// arguments as passed, enumerators by their names; a frame's numbers packed
// and a buffer to fill by its size, so that no entry keeps the caller's data.
// Bounded: when full, the oldest eighth goes at once, which keeps recording
// cheap. Off unless switched on: a long session of the host or of a plain
// Python script keeps flat memory; tests switch it on.
// Hidden like pybind11's own types, which it holds.
struct __attribute__((visibility("hidden"))) JournalEntry {
  std::string call;
  pybind11::tuple args;
};
inline constexpr std::size_t kJournalCapacity = 200000;
const std::vector<JournalEntry>& journal();
void clear_journal();
void set_journal_enabled(bool enabled);
bool journal_enabled();
void journal_append(const char* call, pybind11::tuple args);

}  // namespace orvinta::standin
