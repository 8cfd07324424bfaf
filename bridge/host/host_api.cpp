/*
 * Implements the typed wrappers over the RLPy Python module. Arguments are turned into Python
 * objects, the host's method is called by name and the answer is converted to a C++ type or
 * wrapped again. Calls made often go through interned method names, and frame values go through a
 * list cache that reuses Python objects from the frame before. Windows arrive as plain addresses
 * and are checked before use. A Python error surfaces as a pybind11 exception. The code works on
 * Python objects throughout, so the caller must hold the interpreter lock.
 */
#include "host/host_api.h"

#include <pybind11/stl.h>

#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>

namespace orvinta::host {
namespace {

py::module_ rlpy() {
  // Python keeps loaded modules, so after the first call this is a lookup and not a new load.
  return py::module_::import("RLPy");
}

py::object rlpy_attr(const char* name) {
  return rlpy().attr(name);
}

// Windows come back as addresses: only a whole number that is no bool and not
// zero may become a pointer; a float, a text or None would be cast to garbage.
std::uintptr_t address_of(const py::handle& value, const char* what) {
  // Only builds the exception; each caller throws it, so every message names the window concerned.
  const auto fail = [what](const char* why) {
    return py::type_error(std::string("the host returned ") + why + " for the " + what);
  };
  // A Python bool is a kind of int and would pass the index check, so it is refused separately.
  if (!PyIndex_Check(value.ptr()) || PyBool_Check(value.ptr())) throw fail("no whole number");
  // PyNumber_Index returns a new reference, which number takes over. Null means the object's own
  // conversion raised, and that error is passed on.
  const py::int_ number = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
  if (!number) throw py::error_already_set();
  std::uintptr_t address = 0;
  try {
    // A negative number, or one wider than a pointer, fails this cast and is reported as a type
    // error.
    address = number.cast<std::uintptr_t>();
  } catch (const py::cast_error&) {
    throw fail("a number that is no address");
  }
  if (address == 0) throw fail("no address");
  return address;
}

// The object at a host address, if it is a `Window`: a window of another
// kind must not be used as this one.
template <class Window>
Window* window_at(const py::handle& value, const char* what) {
  // The host hands its windows over by address; there is no other way to them.
  auto* object =
      reinterpret_cast<QObject*>(address_of(value, what));  // NOLINT(performance-no-int-to-ptr)
  // Qt reads the object's own type information here, so the address must belong to a living
  // QObject. The result is null when the object is not a Window.
  auto* window = qobject_cast<Window*>(object);
  if (!window)
    throw py::type_error(std::string("the host's ") + what + " is not a " +
                         Window::staticMetaObject.className());
  return window;
}

py::list number_list(std::span<const double> values) {
  py::list list(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    PyObject* number = PyFloat_FromDouble(values[i]);
    if (!number) throw py::error_already_set();
    // The macro takes over the new reference and releases nothing, which suits a fresh list whose
    // slots are still empty.
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), number);
  }
  return list;
}

// Made once and kept for the life of the process, like the interpreter's own
// interned names.
PyObject* interned(const char* name) {
  PyObject* text = PyUnicode_InternFromString(name);
  if (!text) throw py::error_already_set();
  return text;
}

// Compares the stored bits, not the numeric values. With ==, -0.0 would pass for 0.0 and the old
// sign would stay in the list, while an unchanged NaN would never match itself.
bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

namespace {

template <class... Handles>
py::object call_method(const py::object& object, PyObject* method, Handles... arguments) {
  // An empty wrapper or None is reported together with the method's name, before Python is asked
  // to call anything.
  if (!object || object.is_none())
    throw std::runtime_error(std::string("no host object to call ") + PyUnicode_AsUTF8(method) +
                             " on");
  // The argument list of the call below ends at the first null pointer, so a null handle would
  // silently cut off the arguments after it.
  if (!(arguments && ...))
    throw std::runtime_error(std::string("no argument for ") + PyUnicode_AsUTF8(method));
  PyObject* result = PyObject_CallMethodObjArgs(object.ptr(), method, arguments.ptr()..., nullptr);
  if (!result) throw py::error_already_set();
  // The result is a new reference, and the returned object becomes its owner.
  return py::reinterpret_steal<py::object>(result);
}

}  // namespace

// The template is local to this source file; these two overloads offer it to the wrapper classes
// for one and for two arguments.
py::object HostObject::call_interned(PyObject* method, py::handle first) const {
  return call_method(obj_, method, first);
}
py::object HostObject::call_interned(PyObject* method, py::handle first, py::handle second) const {
  return call_method(obj_, method, first, second);
}

namespace {

// The float at `index` of `list` if it is one, else null.
PyObject* float_at(PyObject* list, std::size_t index) {
  // A missing list, a position past its end and an item that is not exactly a float all give null,
  // so build can treat them alike as nothing to reuse. The returned pointer is borrowed from the
  // list.
  if (!list || static_cast<Py_ssize_t>(index) >= PyList_GET_SIZE(list)) return nullptr;
  PyObject* item = PyList_GET_ITEM(list, static_cast<Py_ssize_t>(index));
  return item && PyFloat_CheckExact(item) ? item : nullptr;
}

PyObject* new_float(double value) {
  PyObject* number = PyFloat_FromDouble(value);
  if (!number) throw py::error_already_set();
  return number;
}

}  // namespace

// Returns the values as a Python list while creating as few objects as it can. Say the last list
// was [1.0, 2.0] and the new values are 1.0 and 2.5. If nobody else holds that list, 1.0 stays and
// the second slot is updated in place. If the host kept the list, a new one is made that shares
// the 1.0 and gets a new float for 2.5, and the host's list is unchanged.
py::list NumberListCache::build(std::span<const double> values) {
  const auto size = static_cast<Py_ssize_t>(values.size());
  PyObject* const last = list_ ? list_.ptr() : nullptr;
  // A reference count of one means that only list_ holds the list, so rewriting it cannot be seen
  // elsewhere. The list returned from here counts as a second holder until the caller lets go of
  // it. A different length also calls for a new list.
  const bool refill = last && Py_REFCNT(last) == 1 && PyList_GET_SIZE(last) == size;
  py::list list = refill ? py::reinterpret_borrow<py::list>(last) : py::list(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto at = static_cast<Py_ssize_t>(i);
    // Looked up in the previous list even when a new one is being filled, so that unchanged floats
    // can be shared.
    PyObject* kept = float_at(last, i);
    if (kept && same_bits(PyFloat_AS_DOUBLE(kept), values[i])) {
      // The slot takes over a reference, so one is added for the new list. In a refill the float
      // already sits in its slot.
      if (!refill) PyList_SET_ITEM(list.ptr(), at, py::handle(kept).inc_ref().ptr());
      continue;
    }
    // A float that only this list holds may be given a new value in place. One that is held
    // elsewhere too must keep its value, because Python code expects floats never to change.
    if (refill && kept && Py_REFCNT(kept) == 1) {
      reinterpret_cast<PyFloatObject*>(kept)->ob_fval = values[i];
      continue;
    }
    PyObject* number = new_float(values[i]);
    if (refill) {
      // The macro does not release what the slot held. The old item is therefore picked up first
      // and released only once the slot holds its replacement, so the list never shows a freed
      // object.
      PyObject* replaced = PyList_GET_ITEM(list.ptr(), at);
      PyList_SET_ITEM(list.ptr(), at, number);
      Py_XDECREF(replaced);
    } else {
      PyList_SET_ITEM(list.ptr(), at, number);
    }
  }
  // Set after the loop, so an exception while a new list is being filled leaves the previous list
  // in the cache.
  list_ = list;
  return list;
}

py::object Enumerator::value() const {
  // The enumerator carries only a name, which is looked up in RLPy each time it is used. An
  // unknown name raises Python's attribute error here.
  return rlpy_attr(name_);
}

// -- scene ------------------------------------------------------------------

std::string FaceComponent::GetExpressionSetUid() const {
  // Conversion follows Python's str(), so an answer that is not text is turned into text as well.
  return py::str(call("GetExpressionSetUid"));
}

std::vector<std::string> FaceComponent::GetExpressionNames(const std::string& category,
                                                           bool all) const {
  std::vector<std::string> names;
  for (auto name : call("GetExpressionNames", category, all)) names.push_back(py::str(name));
  return names;
}

std::string Avatar::GetName() const {
  return py::str(call("GetName"));
}

FaceComponent Avatar::GetFaceComponent() const {
  return FaceComponent(call("GetFaceComponent"));
}

std::vector<Avatar> GetAvatars() {
  std::vector<Avatar> avatars;
  // The loop variable does not own its item, so each wrapper takes a reference of its own. The
  // host's order is kept, and positions in the result depend on it.
  for (auto avatar : rlpy_attr("RScene").attr("GetAvatars")())
    avatars.emplace_back(py::reinterpret_borrow<py::object>(avatar));
  return avatars;
}

// -- mocap manager and devices ----------------------------------------------

void BodySetting::SetReferenceAvatar(const Avatar& avatar) const {
  call("SetReferenceAvatar", avatar.object());
}
void BodySetting::SetActivePart(const Enumerator& part) const {
  call("SetActivePart", part.value());
}
void BodySetting::SetMotionApplyMode(const Enumerator& mode) const {
  call("SetMotionApplyMode", mode.value());
}

void PositionSetting::SetUnit(const Enumerator& unit) const {
  call("SetUnit", unit.value());
}
void PositionSetting::SetCoordinateSpace(const Enumerator& space) const {
  call("SetCoordinateSpace", space.value());
}

void RotationSetting::SetType(const Enumerator& type) const {
  call("SetType", type.value());
}
void RotationSetting::SetUnit(const Enumerator& unit) const {
  call("SetUnit", unit.value());
}
void RotationSetting::SetEulerOrder(const Enumerator& order) const {
  call("SetEulerOrder", order.value());
}
void RotationSetting::SetCoordinateSpace(const Enumerator& space) const {
  call("SetCoordinateSpace", space.value());
}

void DeviceSetting::SetMocapCoordinate(const Enumerator& up, const Enumerator& front,
                                       const Enumerator& system) const {
  call("SetMocapCoordinate", up.value(), front.value(), system.value());
}
void DeviceSetting::SetCoordinateOffset(long index, const std::vector<long>& offset) const {
  // The vector becomes a Python list through the converters in pybind11/stl.h.
  call("SetCoordinateOffset", index, py::cast(offset));
}
PositionSetting DeviceSetting::GetPositionSetting() const {
  return PositionSetting(call("GetPositionSetting"));
}
RotationSetting DeviceSetting::GetRotationSetting() const {
  return RotationSetting(call("GetRotationSetting"));
}

void BodyDevice::AddAvatar(const Avatar& avatar) const {
  call("AddAvatar", avatar.object());
}
void BodyDevice::SetEnable(const Avatar& avatar, bool enable) const {
  call("SetEnable", avatar.object(), enable);
}
BodySetting BodyDevice::GetBodySetting(const Avatar& avatar) const {
  return BodySetting(call("GetBodySetting", avatar.object()));
}
void BodyDevice::SetBodySetting(const Avatar& avatar, const BodySetting& setting) const {
  call("SetBodySetting", avatar.object(), setting.object());
}
DeviceSetting BodyDevice::GetDeviceSetting() const {
  return DeviceSetting(call("GetDeviceSetting"));
}
void BodyDevice::Initialize(std::span<const BoneRecordView> bones) const {
  // Each bone becomes a list of three texts in the order name, parent, host bone. The texts are
  // built from pointer and length, so they need no terminating zero.
  py::list records;
  for (const auto& bone : bones) {
    py::list record;
    record.append(py::str(bone.name.data(), bone.name.size()));
    record.append(py::str(bone.parent.data(), bone.parent.size()));
    record.append(py::str(bone.host_bone.data(), bone.host_bone.size()));
    records.append(record);
  }
  call("Initialize", records);
}
void BodyDevice::SetTPoseData(const Avatar& avatar, std::span<const double> t_pose) const {
  // Uses a plain new list, whereas ProcessData goes through the cache for its repeated frames.
  call("SetTPoseData", avatar.object(), number_list(t_pose));
}
void BodyDevice::ProcessData(long index, std::span<const double> values) const {
  // Created on the first call and shared by all body devices from then on, which saves building
  // the name for each frame.
  static PyObject* const method = interned("ProcessData");
  call_interned(method, py::int_(index), frame_floats_->build(values));
}

FacialSetting FacialSetting::create() {
  return FacialSetting(rlpy_attr("RFacialSetting")());
}
void FacialSetting::SetBlend(bool blend) const {
  call("SetBlend", blend);
}

void FacialDevice::AddAvatar(const Avatar& avatar) const {
  call("AddAvatar", avatar.object());
}
void FacialDevice::SetFacialSetting(const Avatar& avatar, const FacialSetting& setting) const {
  call("SetFacialSetting", avatar.object(), setting.object());
}
void FacialDevice::Initialize() const {
  call("Initialize");
}
void FacialDevice::SetEnable(const Avatar& avatar, bool enable) const {
  call("SetEnable", avatar.object(), enable);
}
void FacialDevice::ProcessData(const Avatar& avatar, std::span<const double> weights) const {
  static PyObject* const method = interned("ProcessData");
  // The list from the cache is a temporary here. Once the call is over, the cache is its only
  // holder again unless the host kept it, and the next frame can refill it.
  call_interned(method, avatar.object(), frame_floats_->build(weights));
}

void MocapManager::RemoveAllDevices() const {
  call("RemoveAllDevices");
}
BodyDevice MocapManager::AddBodyDevice(const std::string& name) const {
  return BodyDevice(call("AddBodyDevice", name));
}
FacialDevice MocapManager::AddFacialDevice(const std::string& name) const {
  return FacialDevice(call("AddFacialDevice", name));
}
void MocapManager::Start(const Enumerator& state) const {
  call("Start", state.value());
}
void MocapManager::Stop() const {
  call("Stop");
}

MocapManager GetMocapManager() {
  return MocapManager(rlpy_attr("RGlobal").attr("GetMocapManager")());
}

// -- TCP client -------------------------------------------------------------

ByteBuffer ByteBuffer::zeros(std::size_t size) {
  PyObject* buffer = PyByteArray_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size));
  if (!buffer) throw py::error_already_set();
  // A bytearray created from a null pointer has the right length but undefined content, so the
  // zeros are written here.
  if (size) std::fill_n(PyByteArray_AS_STRING(buffer), size, '\0');
  return ByteBuffer(py::reinterpret_steal<py::object>(buffer));
}

std::span<const std::uint8_t> ByteBuffer::bytes() const {
  // None counts as an empty buffer and not as an error.
  if (is_none()) return {};
  // Read with the unchecked macros below: anything but a bytearray would be
  // read as one.
  if (!PyByteArray_Check(obj_.ptr())) throw py::type_error("the data buffer is not a bytearray");
  auto* data = reinterpret_cast<const std::uint8_t*>(PyByteArray_AS_STRING(obj_.ptr()));
  // The span points into the bytearray itself. It is valid only while that object lives and is not
  // resized.
  return {data, static_cast<std::size_t>(PyByteArray_GET_SIZE(obj_.ptr()))};
}

TcpClient TcpClient::create() {
  return TcpClient(rlpy_attr("RTcpClient")());
}
bool TcpClient::IsConnected() const {
  // Applies Python's truth test, so the host's answer need not be a real bool.
  return py::bool_(call("IsConnected"));
}
void TcpClient::Disconnect() const {
  call("Disconnect");
}
void TcpClient::SetMaximumDataCount(long count) const {
  call("SetMaximumDataCount", count);
}
void TcpClient::RegisterCallback(const TcpCallbackObject& callback) const {
  call("RegisterCallback", callback.object());
}
void TcpClient::Connect(const std::string& host, long port) const {
  call("Connect", host, port);
}
long TcpClient::GetDataSize(long index) const {
  // Asked once per notification: by an interned name, like ProcessData.
  static PyObject* const method = interned("GetDataSize");
  // Whatever the host answers must serve as a size, as Python's int() sees it.
  const auto size = py::int_(call_interned(method, py::int_(index))).cast<long>();
  // A negative count would turn into a huge number if used as an unsigned length, so it is stopped
  // here.
  if (size < 0) throw py::value_error("negative data size");
  return size;
}
void TcpClient::GetDataAt(long index, const ByteBuffer& buffer) const {
  static PyObject* const method = interned("GetDataAt");
  // The call's result is dropped; what the host delivers can reach the caller only through the
  // buffer passed in.
  call_interned(method, py::int_(index), buffer.object());
}

// -- user interface ---------------------------------------------------------

void DockWindow::SetWindowTitle(const std::string& title) const {
  call("SetWindowTitle", title);
}
QDockWidget* DockWindow::GetWindow() const {
  // The address is fetched and checked anew on each call, and the returned pointer gives the
  // caller no ownership through this wrapper.
  return window_at<QDockWidget>(call("GetWindow"), "dock window");
}
void DockWindow::Show() const {
  call("Show");
}
void DockWindow::Close() const {
  call("Close");
}

QMainWindow* GetMainWindow() {
  return window_at<QMainWindow>(rlpy_attr("RUi").attr("GetMainWindow")(), "main window");
}

QMenu* AddMenu(const std::string& title, const Enumerator& menu) {
  return window_at<QMenu>(rlpy_attr("RUi").attr("AddMenu")(title, menu.value()), "menu");
}

DockWindow CreateRDockWidget() {
  return DockWindow(rlpy_attr("RUi").attr("CreateRDockWidget")());
}

void import_host_module() {
  // Running the import is the whole purpose. The handle is dropped, since Python keeps the module
  // for later lookups.
  rlpy();
}

}  // namespace orvinta::host
