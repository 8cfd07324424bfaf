// What every host area's view is made of: a reference to a host object, an
// RLPy enumerator by name, and the float cache of the devices' lists.
#pragma once

#include <pybind11/pybind11.h>

#include <span>
#include <stdexcept>
#include <string>
#include <utility>

namespace orvinta::host {

namespace py = pybind11;

// What a host call raises: the host's own error, passed on unchanged to the
// runtime that reports it.
using HostError = py::error_already_set;

// A host call the host refused: its error as it was, with the call's name,
// so that the panel can say which call it was.
class RefusedCall : public HostError {
 public:
  RefusedCall(const HostError& error, const char* call) : HostError(error), call_(call) {}
  const char* call() const noexcept { return call_; }

 private:
  const char* call_;
};

// Runs `host_call`, the host's `call`; what the host raises is named after it.
template <class HostCall>
decltype(auto) named_call(const char* call, HostCall&& host_call) {
  try {
    return std::forward<HostCall>(host_call)();
  } catch (const RefusedCall&) {
    throw;
  } catch (const HostError& error) {
    throw RefusedCall(error, call);
  }
}

// A reference to something the host handed out, or none.
class HostObject {
 public:
  HostObject() = default;
  explicit HostObject(py::object obj) : obj_(std::move(obj)) {}
  bool is_none() const { return !obj_ || obj_.is_none(); }
  const py::object& object() const { return obj_; }

 protected:
  // Calls the host's `method` on the object; a missing object is an error
  // naming the call, never a null dereference.
  template <class... Args>
  py::object call(const char* method, Args&&... args) const {
    if (is_none())
      throw std::runtime_error(std::string("no host object to call ") + method + " on");
    return named_call(method, [&] { return obj_.attr(method)(std::forward<Args>(args)...); });
  }

  // The same for a method called every frame: the name is looked up as an
  // interned string, made once.
  py::object call_interned(PyObject* method, py::handle first) const;
  py::object call_interned(PyObject* method, py::handle first, py::handle second) const;

  py::object obj_;
};

// The last list a device got, filled again for the next frame once the
// device has let go of it: a float whose value is unchanged stays, one that
// nobody else holds takes the new value in place, and only the rest are made
// anew. No list or float anyone else holds ever changes: a device that keeps
// its lists (a recording) gets a new list, sharing the unchanged floats.
// Making and freeing 354 floats and a list every frame costs more than this,
// and scatters them over memory that a host's own work has pushed out of
// the caches by the next frame.
class NumberListCache {
 public:
  py::list build(std::span<const double> values);

 private:
  py::object list_;
};

// An enumerator of RLPy, looked up by its name at the time of use.
class Enumerator {
 public:
  explicit Enumerator(const char* name) : name_(name) {}
  py::object value() const;
  const char* name() const { return name_; }

 private:
  const char* name_;
};

}  // namespace orvinta::host
