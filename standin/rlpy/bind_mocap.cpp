// RGlobal, RIMocapManager, RIFacialDevice and RFacialSetting.
#include <pybind11/stl.h>

#include "binding_support.h"
#include "device_handles.h"

namespace orvinta::standin {

namespace {

// Holds nothing; it only gives the static GetMocapManager its class name in Python. Without a
// bound constructor, scripts cannot make one.
struct RGlobal {};

// Maps the enum Python sees to the model's own. Idle leaves the switch and shares the final return
// with any value outside the enum. As there is no default label, a compiler can warn when a new
// state is left out.
MocapState to_state(EMocapState s) {
  switch (s) {
    case EMocapState::Preview:
      return MocapState::Preview;
    case EMocapState::Record:
      return MocapState::Record;
    case EMocapState::Idle:
      break;
  }
  return MocapState::Idle;
}

// The handle carries both the id and the model: settings are written through the model, while
// frames go to the manager under the id. The name must be a string, or the cast raises before a
// device is added.
BodyDevice add_body_device(MocapManagerModel& m, py::object name) {
  record("RIMocapManager.AddBodyDevice", name);
  const std::size_t id = m.add_body_device(name.cast<std::string>());
  return BodyDevice{id, m.body_by_id(id)};
}

FacialDevice add_facial_device(MocapManagerModel& m, py::object name) {
  record("RIMocapManager.AddFacialDevice", name);
  const std::size_t id = m.add_facial_device(name.cast<std::string>());
  return FacialDevice{id, m.facial_by_id(id)};
}

void bind_manager(py::module_& m) {
  using Manager = MocapManagerModel;
  // The manager is the host's: Python never deletes it.
  py::class_<Manager, std::unique_ptr<Manager, py::nodelete>>(m, "RIMocapManager")
      .def("RemoveAllDevices",
           [](Manager& mm) {
             record("RIMocapManager.RemoveAllDevices");
             mm.remove_all_devices();
           })
      .def("AddBodyDevice", &add_body_device)
      .def("AddFacialDevice", &add_facial_device)
      .def("Start",
           [](Manager& mm, EMocapState state) {
             record("RIMocapManager.Start", state);
             mm.start(to_state(state));
           })
      .def("Stop", [](Manager& mm) {
        record("RIMocapManager.Stop");
        mm.stop();
      });

  py::class_<RGlobal>(m, "RGlobal")
      .def_static(
          "GetMocapManager",
          [] {
            record("RGlobal.GetMocapManager");
            // For a raw pointer pybind11 would by default take ownership. The reference policy,
            // like the nodelete holder above, leaves the one manager with the host.
            return &MocapManagerModel::instance();
          },
          py::return_value_policy::reference);
}

}  // namespace

// RFacialSetting, unlike the body's settings, is made by the script itself. SetBlend changes only
// that object; SetFacialSetting then copies the flag to the device, so later changes to the object
// need another SetFacialSetting.
void bind_facial_device(py::module_& m) {
  py::class_<FacialSetting>(m, "RFacialSetting")
      .def(py::init([] {
        record("RFacialSetting");
        return FacialSetting{};
      }))
      .def("SetBlend", [](FacialSetting& s, py::object blend) {
        record("RFacialSetting.SetBlend", blend);
        s.blend = blend.cast<bool>();
      });

  py::class_<FacialDevice>(m, "RIFacialDevice")
      .def("AddAvatar",
           [](const FacialDevice& d, py::object avatar) {
             record("RIFacialDevice.AddAvatar", avatar);
             // Looked up once, so that the model, the name and the expression names all come from
             // the same avatar. Without a model, the name and the expression list are cleared
             // together.
             const auto model = avatar_arg(avatar);
             d.model->avatar_model = model;
             d.model->avatar = model ? model->name : std::string();
             d.model->expression_names = model ? model->expressions : std::vector<std::string>();
           })
      .def("SetFacialSetting",
           [](const FacialDevice& d, py::object avatar, py::object setting) {
             record("RIFacialDevice.SetFacialSetting", avatar, setting);
             avatar_arg(avatar);
             d.model->blend = setting.cast<const FacialSetting&>().blend;
           })
      .def("Initialize",
           [](const FacialDevice& d) {
             record("RIFacialDevice.Initialize");
             d.model->initialized = true;
           })
      .def("SetEnable",
           [](const FacialDevice& d, py::object avatar, py::object enable) {
             record("RIFacialDevice.SetEnable", avatar, enable);
             avatar_arg(avatar);
             d.model->enabled = enable.cast<bool>();
           })
      .def("ProcessData", [](const FacialDevice& d, py::object avatar, py::object weights) {
        constexpr const char* call = "RIFacialDevice.ProcessData";
        // Unlike a body frame, the face has no fixed number of values to check here, since the
        // number of expressions depends on the avatar.
        std::vector<double> numbers = journaled_frame(
            call, avatar, weights, [call](const py::object& v) { return numbers_arg(v, call); });
        avatar_arg(avatar);
        // The frame is handed over only after both the weights and the avatar argument have been
        // read without an exception.
        MocapManagerModel::instance().facial_process(d.id, std::move(numbers));
      });
}

void bind_mocap(py::module_& m) {
  // The devices come before the manager, so that pybind11 can put their Python class names in the
  // signatures of AddBodyDevice and AddFacialDevice.
  bind_body_device(m);
  bind_facial_device(m);
  bind_manager(m);
}

}  // namespace orvinta::standin
