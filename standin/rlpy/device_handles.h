// What the Python device objects hold: the device's id with the manager and
// the device itself, which outlives its removal while Python refers to it.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <memory>
#include <string>

#include "device_models.h"

namespace orvinta::standin {

struct BodyDevice {
  std::size_t id;
  std::shared_ptr<BodyDeviceModel> model;
};

struct FacialDevice {
  std::size_t id;
  std::shared_ptr<FacialDeviceModel> model;
};

// A copy of the body device's part of the settings: SetBodySetting applies it.
struct BodySetting {
  std::string reference_avatar;
  std::string active_part;
  std::string motion_apply_mode;
};

// Live views: each change lands in the device's settings at once.
struct DeviceSetting {
  std::shared_ptr<BodyDeviceModel> device;
};
struct PositionSetting {
  std::shared_ptr<BodyDeviceModel> device;
};
struct RotationSetting {
  std::shared_ptr<BodyDeviceModel> device;
};

struct FacialSetting {
  bool blend = false;
};

void bind_body_device(pybind11::module_& m);
void bind_facial_device(pybind11::module_& m);

}  // namespace orvinta::standin
