// The mocap manager, its body and face devices and their settings (RLPy.RGlobal).
#include "host/host_mocap.h"

#include <pybind11/stl.h>

#include "host/python_calls.h"

namespace orvinta::host {

// Turns typed C++ calls into method calls on the host's Python objects. GetMocapManager is the way
// in: the manager hands out devices, and a body device hands out its body and device settings.
// Answers are wrapped unchecked, so a None from the host shows up only as an error at the next
// call on that wrapper. Set-up goes through HostObject's `call`, while the two ProcessData
// methods, run for every frame, use an interned name and a reused list of floats.
void BodySetting::SetReferenceAvatar(const Avatar& avatar) const {
  call("SetReferenceAvatar", avatar.object());
}
// The enumerator is looked up while the arguments are evaluated, so a failed lookup surfaces
// before `call` has checked for a missing object or begun naming errors after SetActivePart.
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
  // The cast makes a new Python list of ints, {0, 1, 2} becoming [0, 1, 2]; the number of entries
  // is not checked here.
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
py::list bone_record_list(const core::BoneRecord& bone) {
  py::list record;
  // The order is the format the host reads. Lengths are passed along, so the texts need no
  // terminating null.
  for (auto text : {bone.name, bone.parent, bone.host_bone})
    record.append(py::str(text.data(), text.size()));
  return record;
}

void BodyDevice::Initialize(std::span<const core::BoneRecord> bones) const {
  py::list records;
  for (const auto& bone : bones) records.append(bone_record_list(bone));
  // Reached only when every record was converted, so a text that fails to convert leaves the host
  // uncalled. No bones still means a call, with an empty list.
  call("Initialize", records);
}
void BodyDevice::SetTPoseData(const Avatar& avatar, std::span<const double> t_pose) const {
  // A new list on every call, unlike the frames' reused one.
  call("SetTPoseData", avatar.object(), number_list(t_pose));
}
void BodyDevice::ProcessData(long index, std::span<const double> values) const {
  // Interned on the first frame and kept for later ones. The list is built before call_interned
  // runs.
  static PyObject* const method = interned("ProcessData");
  call_interned(method, py::int_(index), frame_floats_->build(values));
}

FacialSetting FacialSetting::create() {
  // The class lookup sits inside the lambda, so a host without RFacialSetting is also reported
  // under that name.
  return FacialSetting(named_call("RFacialSetting", [] { return rlpy_attr("RFacialSetting")(); }));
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
  // Face frames are addressed by avatar, body frames by index.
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
  // Not run through named_call: an error raised here carries no call name.
  return MocapManager(rlpy_attr("RGlobal").attr("GetMocapManager")());
}

}  // namespace orvinta::host
