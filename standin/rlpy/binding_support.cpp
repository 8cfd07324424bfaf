/*
 * Converts Python arguments into C++ values, and call data into the compact forms the journal
 * keeps. numbers_arg turns a sequence into doubles, and packed_numbers turns doubles back into a
 * Python array; avatar_name builds on avatar_arg. Everything here touches Python objects, so the
 * caller must hold the GIL. Bad input leaves as a C++ exception that pybind11 raises in Python,
 * except in buffer_summary, which swallows the error.
 */
#include "binding_support.h"

#include <Python.h>

#include <algorithm>

namespace orvinta::standin {

// None gives a null pointer, which the caller must allow for.
std::shared_ptr<AvatarModel> avatar_arg(const py::handle& avatar) {
  if (avatar.is_none()) return nullptr;
  if (!py::isinstance<AvatarModel>(avatar)) throw py::type_error("an RIAvatar or None expected");
  return avatar.cast<std::shared_ptr<AvatarModel>>();
}

std::string avatar_name(const py::handle& avatar) {
  const auto model = avatar_arg(avatar);
  return model ? model->name : std::string();
}

std::vector<double> numbers_arg(const py::handle& seq, const char* call) {
  // The result is a new reference, hence the steal; it must outlive the borrowed items pointer
  // below.
  py::object fast =
      py::reinterpret_steal<py::object>(PySequence_Fast(seq.ptr(), "a list of numbers expected"));
  if (!fast) throw py::error_already_set();
  const Py_ssize_t n = PySequence_Fast_GET_SIZE(fast.ptr());
  PyObject** items = PySequence_Fast_ITEMS(fast.ptr());
  std::vector<double> values(static_cast<std::size_t>(n));
  for (Py_ssize_t i = 0; i < n; ++i) {
    // Python's bool is a kind of int and would pass as a number, so it is refused by name: [1.0,
    // True] fails at element 1.
    if (!PyNumber_Check(items[i]) || PyBool_Check(items[i]))
      throw py::type_error(std::string(call) + ": element " + std::to_string(i) +
                           " is not a number");
    values[i] = PyFloat_AsDouble(items[i]);
    // -1.0 is both a valid value and the failure result, so only the error flag tells them apart;
    // 10**400, for one, overflows.
    if (PyErr_Occurred()) throw py::error_already_set();
  }
  return values;
}

py::object packed_numbers(const std::vector<double>& values) {
  // Looked up once: the journal packs every frame.
  static py::object* array_type = new py::object(py::module_::import("array").attr("array"));
  const py::bytes raw(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(double));
  return (*array_type)("d", raw);
}

py::object buffer_summary(const py::handle& buffer) {
  const Py_ssize_t size = PyObject_Length(buffer.ptr());
  // An error left set would surface in some later, unrelated Python call.
  if (size < 0) PyErr_Clear();  // no length: summarised as 0
  return py::int_(std::max<Py_ssize_t>(size, 0));
}

}  // namespace orvinta::standin
