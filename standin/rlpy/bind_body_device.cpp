// RIBodyDevice and its settings objects.
#include <pybind11/stl.h>

#include "binding_support.h"
#include "core/skeleton_tables.h"
#include "device_handles.h"

namespace orvinta::standin {

namespace {

// Converts a Python sequence to numbers and insists on exactly kBodyValueCount of them. Frames and
// the T-pose both pass through here, so both have one layout. `call` only names the Python method
// in the error text.
std::vector<double> body_values(const py::handle& values, const char* call) {
  std::vector<double> v = numbers_arg(values, call);
  if (v.size() != core::kBodyValueCount)
    throw py::value_error(std::string(call) + ": " + std::to_string(core::kBodyValueCount) +
                          " values expected, got " + std::to_string(v.size()));
  return v;
}

// A record whose items are not strings fails in the cast, and one with fewer or more than three
// fields raises ValueError.
BoneSetup bone_record(const py::handle& record) {
  const auto fields = record.cast<std::vector<std::string>>();
  if (fields.size() != 3)
    throw py::value_error("RIBodyDevice.Initialize: a bone is [name, parent, host bone]");
  return {fields[0], fields[1], fields[2]};
}

void initialize(const BodyDevice& d, py::object bone_list) {
  record("RIBodyDevice.Initialize", bone_list);
  std::vector<BoneSetup> bones;
  for (const py::handle bone : bone_list) bones.push_back(bone_record(bone));
  // The device's bones are replaced only once every record has converted, so a bad record in the
  // middle of the list leaves the former bones in place. A second Initialize replaces the list, it
  // does not add to it.
  d.model->bones = std::move(bones);
}

void process_data(const BodyDevice& d, py::object index, py::object values) {
  constexpr const char* call = "RIBodyDevice.ProcessData";
  // journaled_frame gets the conversion as a callback, so body_values' count check applies to each
  // frame it converts. `index` goes no further than this call: the device is chosen by the
  // handle's id.
  std::vector<double> numbers = journaled_frame(
      call, index, values, [call](const py::object& v) { return body_values(v, call); });
  MocapManagerModel::instance().body_process(d.id, std::move(numbers));
}

// Two kinds of settings objects are bound here. RIBodySetting is a loose copy: its setters change
// nothing on the device until SetBodySetting hands it back. The device, rotation and position
// settings point at the device's model, so their setters take effect at once. None has a
// constructor in Python; scripts get them from the getters.
void bind_settings(py::module_& m) {
  py::class_<BodySetting>(m, "RIBodySetting")
      .def("SetReferenceAvatar",
           [](BodySetting& s, py::object avatar) {
             record("RIBodySetting.SetReferenceAvatar", avatar);
             s.reference_avatar = avatar_name(avatar);
           })
      .def("SetActivePart",
           [](BodySetting& s, EBodyActivePart part) {
             record("RIBodySetting.SetActivePart", part);
             // Enums are kept as their names, the form in which the settings are later shown to
             // Python.
             s.active_part = enum_name(part);
           })
      .def("SetMotionApplyMode", [](BodySetting& s, EMotionApplyMode mode) {
        record("RIBodySetting.SetMotionApplyMode", mode);
        s.motion_apply_mode = enum_name(mode);
      });

  py::class_<DeviceSetting>(m, "RIDeviceSetting")
      .def("SetMocapCoordinate",
           [](const DeviceSetting& s, ECoordinateAxis up, ECoordinateAxis front,
              ECoordinateSystem system) {
             record("RIDeviceSetting.SetMocapCoordinate", up, front, system);
             BodyDeviceSettings& d = s.device->settings;
             d.up_axis = enum_name(up);
             d.front_axis = enum_name(front);
             d.coordinate_system = enum_name(system);
           })
      .def("SetCoordinateOffset",
           [](const DeviceSetting& s, py::object index, py::object offset) {
             record("RIDeviceSetting.SetCoordinateOffset", index, offset);
             s.device->settings.offset_index = index.cast<int>();
             s.device->settings.coordinate_offset =
                 numbers_arg(offset, "RIDeviceSetting.SetCoordinateOffset");
           })
      .def("GetPositionSetting",
           [](const DeviceSetting& s) {
             record("RIDeviceSetting.GetPositionSetting");
             // RIPositionSetting is registered further down. That is fine, since pybind11 looks up
             // the class of a returned object when the call is made, not when the method is
             // defined.
             return PositionSetting{s.device};
           })
      .def("GetRotationSetting", [](const DeviceSetting& s) {
        record("RIDeviceSetting.GetRotationSetting");
        return RotationSetting{s.device};
      });

  py::class_<RotationSetting>(m, "RIRotationSetting")
      .def("SetType",
           [](const RotationSetting& s, ERotationType t) {
             record("RIRotationSetting.SetType", t);
             s.device->settings.rotation_type = enum_name(t);
           })
      .def("SetUnit",
           [](const RotationSetting& s, ERotationUnit u) {
             record("RIRotationSetting.SetUnit", u);
             s.device->settings.rotation_unit = enum_name(u);
           })
      .def("SetEulerOrder",
           [](const RotationSetting& s, EEulerOrder o) {
             record("RIRotationSetting.SetEulerOrder", o);
             s.device->settings.euler_order = enum_name(o);
           })
      .def("SetCoordinateSpace", [](const RotationSetting& s, ECoordinateSpace c) {
        record("RIRotationSetting.SetCoordinateSpace", c);
        s.device->settings.rotation_space = enum_name(c);
      });

  py::class_<PositionSetting>(m, "RIPositionSetting")
      .def("SetUnit",
           [](const PositionSetting& s, EPositionUnit u) {
             record("RIPositionSetting.SetUnit", u);
             s.device->settings.position_unit = enum_name(u);
           })
      .def("SetCoordinateSpace", [](const PositionSetting& s, ECoordinateSpace c) {
        record("RIPositionSetting.SetCoordinateSpace", c);
        s.device->settings.position_space = enum_name(c);
      });
}

}  // namespace

void bind_body_device(py::module_& m) {
  // Registered before RIBodyDevice, so that the signatures pybind11 writes for its getters can
  // show the Python class names.
  bind_settings(m);
  py::class_<BodyDevice>(m, "RIBodyDevice")
      .def("AddAvatar",
           [](const BodyDevice& d, py::object avatar) {
             record("RIBodyDevice.AddAvatar", avatar);
             d.model->avatar_model = avatar_arg(avatar);
             // With no avatar model the name becomes empty, so that the name never outlasts the
             // model it came from.
             d.model->avatar = d.model->avatar_model ? d.model->avatar_model->name : std::string();
           })
      .def("SetEnable",
           [](const BodyDevice& d, py::object avatar, py::object enable) {
             record("RIBodyDevice.SetEnable", avatar, enable);
             // The result is not used: enabling applies to the device as a whole, whichever avatar
             // is passed. The same holds for the other methods here that call avatar_arg and drop
             // what it returns.
             avatar_arg(avatar);
             // pybind11's explicit cast to bool takes True and False, numbers and None, which
             // counts as false; a string or a list raises.
             d.model->enabled = enable.cast<bool>();
           })
      .def("GetBodySetting",
           [](const BodyDevice& d, py::object avatar) {
             record("RIBodyDevice.GetBodySetting", avatar);
             avatar_arg(avatar);
             const BodyDeviceSettings& s = d.model->settings;
             // A snapshot of three of the device's settings. A script has to get it, change it and
             // pass it to SetBodySetting, in that order, for a change to reach the device.
             return BodySetting{s.reference_avatar, s.active_part, s.motion_apply_mode};
           })
      .def("SetBodySetting",
           [](const BodyDevice& d, py::object avatar, py::object setting_obj) {
             record("RIBodyDevice.SetBodySetting", avatar, setting_obj);
             avatar_arg(avatar);
             // The cast comes before the first write, so an object of another class raises and
             // leaves the device's settings as they were.
             const auto& setting = setting_obj.cast<const BodySetting&>();
             BodyDeviceSettings& s = d.model->settings;
             s.reference_avatar = setting.reference_avatar;
             s.active_part = setting.active_part;
             s.motion_apply_mode = setting.motion_apply_mode;
           })
      .def("GetDeviceSetting",
           [](const BodyDevice& d) {
             record("RIBodyDevice.GetDeviceSetting");
             // Shares the device's model instead of copying its settings, so there is no matching
             // SetDeviceSetting to call afterwards.
             return DeviceSetting{d.model};
           })
      .def("Initialize", &initialize)
      .def("SetTPoseData",
           [](const BodyDevice& d, py::object avatar, py::object t_pose) {
             record("RIBodyDevice.SetTPoseData", avatar, t_pose);
             avatar_arg(avatar);
             // Assigned only after the count check: a T-pose of the wrong length leaves the former
             // one in place.
             d.model->t_pose = body_values(t_pose, "RIBodyDevice.SetTPoseData");
           })
      .def("ProcessData", &process_data);
}

}  // namespace orvinta::standin
