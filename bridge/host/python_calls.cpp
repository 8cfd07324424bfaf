// The CPython call helpers and the float cache of the devices' number lists.
#include "host/python_calls.h"

#include <bit>
#include <stdexcept>

#include "host/host_object.h"

namespace orvinta::host {

py::module_ rlpy() {
  // After the first import this is little more than a lookup in sys.modules, so no reference to
  // the module is held between calls.
  return py::module_::import("RLPy");
}

py::object rlpy_attr(const char* name) {
  return rlpy().attr(name);
}

std::uintptr_t address_of(const py::handle& value, const char* what) {
  const auto fail = [what](const char* why) {
    return py::type_error(std::string("the host returned ") + why + " for the " + what);
  };
  // A bool must be refused by name, since it is a subclass of int and passes the index check: True
  // would become address 1. A float has no __index__ and fails the first test.
  if (!PyIndex_Check(value.ptr()) || PyBool_Check(value.ptr())) throw fail("no whole number");
  const py::int_ number = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
  if (!number) throw py::error_already_set();
  std::uintptr_t address = 0;
  try {
    // A negative number, or one wider than a pointer, fails this cast instead of wrapping: -1 ends
    // as a TypeError and not as the highest address.
    address = number.cast<std::uintptr_t>();
  } catch (const py::cast_error&) {
    throw fail("a number that is no address");
  }
  if (address == 0) throw fail("no address");
  return address;
}

py::list number_list(std::span<const double> values) {
  // The new list's slots are null until filled, and PyList_SET_ITEM takes over each float's
  // reference. If a float cannot be made, the half-filled list is still released properly.
  py::list list(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    PyObject* number = PyFloat_FromDouble(values[i]);
    if (!number) throw py::error_already_set();
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), number);
  }
  return list;
}

PyObject* interned(const char* name) {
  PyObject* text = PyUnicode_InternFromString(name);
  if (!text) throw py::error_already_set();
  return text;
}

namespace {

bool same_bits(double a, double b) {
  // Compares bits because == would be wrong twice: a NaN would never match itself, and -0.0 would
  // pass for 0.0 and keep the old sign.
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

template <class... Handles>
py::object call_method(const py::object& object, PyObject* method, Handles... arguments) {
  if (!object || object.is_none())
    throw std::runtime_error(std::string("no host object to call ") + PyUnicode_AsUTF8(method) +
                             " on");
  // A null argument would be read as the end of the argument list. GetDataAt with an empty
  // ByteBuffer would then reach the host with the index alone.
  if (!(arguments && ...))
    throw std::runtime_error(std::string("no argument for ") + PyUnicode_AsUTF8(method));
  PyObject* result = PyObject_CallMethodObjArgs(object.ptr(), method, arguments.ptr()..., nullptr);
  if (!result) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(result);
}

// The float at `index` of `list` if it is one, else null.
PyObject* float_at(PyObject* list, std::size_t index) {
  if (!list || static_cast<Py_ssize_t>(index) >= PyList_GET_SIZE(list)) return nullptr;
  PyObject* item = PyList_GET_ITEM(list, static_cast<Py_ssize_t>(index));
  // The device has had this list in its hands, so a slot may hold anything. Only an exact float
  // may be read and overwritten through the macros.
  return item && PyFloat_CheckExact(item) ? item : nullptr;
}

PyObject* new_float(double value) {
  PyObject* number = PyFloat_FromDouble(value);
  if (!number) throw py::error_already_set();
  return number;
}

}  // namespace

py::object HostObject::call_interned(PyObject* method, py::handle first) const {
  return call_method(obj_, method, first);
}
py::object HostObject::call_interned(PyObject* method, py::handle first, py::handle second) const {
  return call_method(obj_, method, first, second);
}

py::list NumberListCache::build(std::span<const double> values) {
  const auto size = static_cast<Py_ssize_t>(values.size());
  PyObject* const last = list_ ? list_.ptr() : nullptr;
  // A count of 1 means that only list_ holds the list. It must be read before the next line, which
  // adds a reference when it borrows the list.
  const bool refill = last && Py_REFCNT(last) == 1 && PyList_GET_SIZE(last) == size;
  py::list list = refill ? py::reinterpret_borrow<py::list>(last) : py::list(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto at = static_cast<Py_ssize_t>(i);
    PyObject* kept = float_at(last, i);
    if (kept && same_bits(PyFloat_AS_DOUBLE(kept), values[i])) {
      // The old list keeps its own reference to the float, so the new list needs one more.
      if (!refill) PyList_SET_ITEM(list.ptr(), at, py::handle(kept).inc_ref().ptr());
      continue;
    }
    // Here the single reference is the list's own. Refilling [0.5, 1.0] with [0.5, 2.0] keeps the
    // first float and overwrites the second in place. Without refill the list itself may be held
    // elsewhere, so its floats are left alone even at a count of 1.
    if (refill && kept && Py_REFCNT(kept) == 1) {
      reinterpret_cast<PyFloatObject*>(kept)->ob_fval = values[i];
      continue;
    }
    PyObject* number = new_float(values[i]);
    if (refill) {
      PyObject* replaced = PyList_GET_ITEM(list.ptr(), at);
      PyList_SET_ITEM(list.ptr(), at, number);
      // Released only after the slot holds the new float, as freeing an object can run code that
      // looks at the list.
      Py_XDECREF(replaced);
    } else {
      PyList_SET_ITEM(list.ptr(), at, number);
    }
  }
  // The cache and the caller now both hold the list. It can be refilled next time only if the
  // caller and the device have dropped it by then.
  list_ = list;
  return list;
}

py::object Enumerator::value() const {
  return rlpy_attr(name_);
}

void import_host_module() {
  // Called for its failure: a missing RLPy raises its ImportError here.
  rlpy();
}

}  // namespace orvinta::host
