// The mocap manager, its body and face devices and their settings.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/skeleton_tables.h"
#include "host/host_object.h"
#include "host/host_scene.h"

namespace orvinta::host {

// Gives the host's mocap objects C++ types, so that a setting cannot be passed where a device is
// expected. MocapManager creates the devices, BodyDevice hands out the settings that are edited
// through their setters, and FacialSetting is created on its own and then given to a FacialDevice.
// The wrappers hold references, so copies speak to the same host object, and a default-constructed
// one throws when a host method is called. Methods are const because they leave the wrapper's
// reference alone, even where they change the host's object.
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
  // All three arguments have one type, so swapping them compiles; they reach the host in this
  // order.
  void SetMocapCoordinate(const Enumerator& up, const Enumerator& front,
                          const Enumerator& system) const;
  void SetCoordinateOffset(long index, const std::vector<long>& offset) const;
  PositionSetting GetPositionSetting() const;
  RotationSetting GetRotationSetting() const;
};

// A bone record as the host takes it: [name, parent, host bone], three texts.
// bone_list shows the records in the same form.
py::list bone_record_list(const core::BoneRecord& bone);

class BodyDevice : public HostObject {
 public:
  using HostObject::HostObject;
  void AddAvatar(const Avatar& avatar) const;
  void SetEnable(const Avatar& avatar, bool enable) const;
  BodySetting GetBodySetting(const Avatar& avatar) const;
  // Passes on the very object the setting wraps; no copy is made on this side.
  void SetBodySetting(const Avatar& avatar, const BodySetting& setting) const;
  DeviceSetting GetDeviceSetting() const;
  void Initialize(std::span<const core::BoneRecord> bones) const;
  void SetTPoseData(const Avatar& avatar, std::span<const double> t_pose) const;
  // The one per-frame call: the list is built here, once per frame.
  void ProcessData(long index, std::span<const double> values) const;

 private:
  // Shared, so copies of a device refill one list instead of starting their own. The initialiser
  // also runs for the inherited constructors, and the pointer lets the const ProcessData update
  // the cache.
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
  // Kept apart from the body device's cache: a cache holds a single list, and face and body frames
  // differ in length.
  std::shared_ptr<NumberListCache> frame_floats_ = std::make_shared<NumberListCache>();
};

class MocapManager : public HostObject {
 public:
  using HostObject::HostObject;
  // Wrappers obtained earlier are not reset by this; they keep their references to the host's
  // devices.
  void RemoveAllDevices() const;
  BodyDevice AddBodyDevice(const std::string& name) const;
  FacialDevice AddFacialDevice(const std::string& name) const;
  void Start(const Enumerator& state) const;
  void Stop() const;
};

MocapManager GetMocapManager();  // RLPy.RGlobal.GetMocapManager()

}  // namespace orvinta::host
