// The helpers every host area's calls share: the module RLPy, method calls by
// interned name, the host's window addresses, and number lists for the devices.
// Only the files of bridge/host/ include it; the rest of the bridge sees the
// typed view of host_api.h.
#pragma once

#include <pybind11/pybind11.h>

#include <QObject>
#include <cstdint>
#include <span>
#include <string>

namespace orvinta::host {

namespace py = pybind11;

py::module_ rlpy();
py::object rlpy_attr(const char* name);

// Windows come back as addresses: only a whole number that is no bool and not
// zero may become a pointer; a float, a text or None would be cast to garbage.
std::uintptr_t address_of(const py::handle& value, const char* what);

// The object at a host address, if it is a `Window`: a window of another
// kind must not be used as this one.
template <class Window>
Window* window_at(const py::handle& value, const char* what) {
  // The host hands its windows over by address; there is no other way to them.
  auto* object =
      reinterpret_cast<QObject*>(address_of(value, what));  // NOLINT(performance-no-int-to-ptr)
  auto* window = qobject_cast<Window*>(object);
  if (!window)
    throw py::type_error(std::string("the host's ") + what + " is not a " +
                         Window::staticMetaObject.className());
  return window;
}

// A new list of Python floats holding `values`.
py::list number_list(std::span<const double> values);

// Made once and kept for the life of the process, like the interpreter's own
// interned names.
PyObject* interned(const char* name);

}  // namespace orvinta::host
