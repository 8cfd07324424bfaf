// Shared pieces of the bind_*.cpp files: the per-area binders, journaling of a
// call with its arguments, and argument conversions.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <type_traits>
#include <vector>

#include "avatar_scene.h"
#include "enumerators.h"
#include "host_link_stats.h"
#include "journal.h"
#include "mocap_manager.h"
#include "refusals.h"
#include "window_registration.h"

namespace orvinta::standin {

namespace py = pybind11;

void bind_enumerators(py::module_& m);
void bind_scene(py::module_& m);
void bind_ui(py::module_& m);
void bind_mocap(py::module_& m);
void bind_tcp(py::module_& m);
void bind_standin_extras(py::module_& m);
// Into RLPy.standin: a plug-in's widgets as a user sees and uses them.
void bind_window_user(py::module_& standin);

// Enumerators go to the journal by name; everything else as passed.
template <class T>
py::object journal_arg(const T& value) {
  if constexpr (std::is_enum_v<T>)
    return py::str(enum_name(value));
  else if constexpr (std::is_base_of_v<py::handle, T>)
    return py::reinterpret_borrow<py::object>(value);
  else
    return py::reinterpret_borrow<py::object>(py::cast(value));
}

// Journals the call, then refuses it if a test asked for that (refusals.h).
template <class... Args>
void record(const char* call, const Args&... args) {
  if (journal_enabled()) journal_append(call, py::make_tuple(journal_arg(args)...));
  refuse_if_asked(call);
}

// What the journal keeps of a frame: its numbers packed as an array('d'),
// never the caller's list, so an entry costs 8 bytes a number.
py::object packed_numbers(const std::vector<double>& values);
// A frame call's numbers, journaled packed; a call whose numbers do not
// convert is journaled as passed, then raises.
template <class Convert>
std::vector<double> journaled_frame(const char* call, const py::object& first,
                                    const py::object& values, Convert convert) {
  std::vector<double> numbers;
  try {
    numbers = convert(values);
  } catch (...) {
    record(call, first, values);
    throw;
  }
  if (journal_enabled()) journal_append(call, py::make_tuple(first, packed_numbers(numbers)));
  refuse_if_asked(call);
  return numbers;
}
// What it keeps of a buffer handed in to be filled: its size in bytes.
py::object buffer_summary(const py::handle& buffer);

// The avatar a call names: None, or an RIAvatar. Raises TypeError otherwise.
std::shared_ptr<AvatarModel> avatar_arg(const py::handle& avatar);
std::string avatar_name(const py::handle& avatar);

// A sequence of numbers as doubles; TypeError for an element that is not one.
std::vector<double> numbers_arg(const py::handle& seq, const char* call);

}  // namespace orvinta::standin
