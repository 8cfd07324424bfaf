// The bridge's typed view of the host's scripting API.
//
// Every call into the Python module RLPy goes through this header; the rest of
// the bridge sees C++ types only. Host objects are held by reference and never
// looked into: the same calls work against the real host and the stand-in.
//
// Its calls are written one file per host area: host_scene.cpp (avatars and
// faces), host_mocap.cpp (the mocap manager and devices), host_tcp.cpp (the
// TCP client), host_ui.cpp (main window, menu, dock windows), over the shared
// CPython helpers and the devices' float cache in python_calls.cpp.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QMainWindow;
class QMenu;
class QDockWidget;

namespace orvinta::host {

namespace py = pybind11;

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
    return obj_.attr(method)(std::forward<Args>(args)...);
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

class FaceComponent : public HostObject {
 public:
  using HostObject::HostObject;
  std::string GetExpressionSetUid() const;
  std::vector<std::string> GetExpressionNames(const std::string& category, bool all) const;
};

class Avatar : public HostObject {
 public:
  using HostObject::HostObject;
  std::string GetName() const;
  FaceComponent GetFaceComponent() const;
};

class BodySetting : public HostObject {
 public:
  using HostObject::HostObject;
  void SetReferenceAvatar(const Avatar& avatar) const;
  void SetActivePart(const Enumerator& part) const;
  void SetMotionApplyMode(const Enumerator& mode) const;
};

class PositionSetting : public HostObject {
 public:
  using HostObject::HostObject;
  void SetUnit(const Enumerator& unit) const;
  void SetCoordinateSpace(const Enumerator& space) const;
};

class RotationSetting : public HostObject {
 public:
  using HostObject::HostObject;
  void SetType(const Enumerator& type) const;
  void SetUnit(const Enumerator& unit) const;
  void SetEulerOrder(const Enumerator& order) const;
  void SetCoordinateSpace(const Enumerator& space) const;
};

class DeviceSetting : public HostObject {
 public:
  using HostObject::HostObject;
  void SetMocapCoordinate(const Enumerator& up, const Enumerator& front,
                          const Enumerator& system) const;
  void SetCoordinateOffset(long index, const std::vector<long>& offset) const;
  PositionSetting GetPositionSetting() const;
  RotationSetting GetRotationSetting() const;
};

// One skeleton record: bone name, parent bone name, host bone name.
struct BoneRecordView {
  std::string_view name;
  std::string_view parent;
  std::string_view host_bone;
};

class BodyDevice : public HostObject {
 public:
  using HostObject::HostObject;
  void AddAvatar(const Avatar& avatar) const;
  void SetEnable(const Avatar& avatar, bool enable) const;
  BodySetting GetBodySetting(const Avatar& avatar) const;
  void SetBodySetting(const Avatar& avatar, const BodySetting& setting) const;
  DeviceSetting GetDeviceSetting() const;
  void Initialize(std::span<const BoneRecordView> bones) const;
  void SetTPoseData(const Avatar& avatar, std::span<const double> t_pose) const;
  // The one per-frame call: the list is built here, once per frame.
  void ProcessData(long index, std::span<const double> values) const;

 private:
  std::shared_ptr<NumberListCache> frame_floats_ = std::make_shared<NumberListCache>();
};

class FacialSetting : public HostObject {
 public:
  using HostObject::HostObject;
  static FacialSetting create();  // RLPy.RFacialSetting()
  void SetBlend(bool blend) const;
};

class FacialDevice : public HostObject {
 public:
  using HostObject::HostObject;
  void AddAvatar(const Avatar& avatar) const;
  void SetFacialSetting(const Avatar& avatar, const FacialSetting& setting) const;
  void Initialize() const;
  void SetEnable(const Avatar& avatar, bool enable) const;
  void ProcessData(const Avatar& avatar, std::span<const double> weights) const;

 private:
  std::shared_ptr<NumberListCache> frame_floats_ = std::make_shared<NumberListCache>();
};

class MocapManager : public HostObject {
 public:
  using HostObject::HostObject;
  void RemoveAllDevices() const;
  BodyDevice AddBodyDevice(const std::string& name) const;
  FacialDevice AddFacialDevice(const std::string& name) const;
  void Start(const Enumerator& state) const;
  void Stop() const;
};

// The Python object registered with the TCP client (a NetworkEventCallback).
class TcpCallbackObject : public HostObject {
 public:
  using HostObject::HostObject;
};

// The byte buffer the TCP client fills (a Python bytearray).
class ByteBuffer : public HostObject {
 public:
  using HostObject::HostObject;
  static ByteBuffer zeros(std::size_t size);
  std::span<const std::uint8_t> bytes() const;
};

class TcpClient : public HostObject {
 public:
  using HostObject::HostObject;
  static TcpClient create();  // RLPy.RTcpClient()
  bool IsConnected() const;
  void Disconnect() const;
  void SetMaximumDataCount(long count) const;
  void RegisterCallback(const TcpCallbackObject& callback) const;
  void Connect(const std::string& host, long port) const;
  long GetDataSize(long index) const;
  void GetDataAt(long index, const ByteBuffer& buffer) const;
};

class DockWindow : public HostObject {
 public:
  using HostObject::HostObject;
  void SetWindowTitle(const std::string& title) const;
  QDockWidget* GetWindow() const;
  void Show() const;
  void Close() const;
};

// RLPy.RGlobal, RLPy.RScene and RLPy.RUi.
MocapManager GetMocapManager();
std::vector<Avatar> GetAvatars();
QMainWindow* GetMainWindow();
QMenu* AddMenu(const std::string& title, const Enumerator& menu);
DockWindow CreateRDockWidget();

// Raises the host runtime's ImportError when RLPy is missing.
void import_host_module();

}  // namespace orvinta::host
