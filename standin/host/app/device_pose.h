// Reads the manager's devices into what the viewport shows. A device's
// skeleton and end sites change only when it is set up again: they are kept
// between frames, and only the frame itself is posed each time.
#pragma once

#include <QVector3D>
#include <optional>
#include <string>
#include <vector>

#include "device_models.h"
#include "viewport.h"

namespace orvinta::standin::app {

class DevicePoseReader {
 public:
  // The pose of the manager's devices now, or an empty pose without a body
  // device. `at_rest`: the devices' rest pose and no face weights, for an
  // avatar that no capture drives.
  ViewportPose read(bool at_rest = false);

 private:
  // What the skeleton was read from, and what it gave.
  struct Setup {
    std::vector<BoneSetup> bones;
    std::vector<double> t_pose;
    BodyDeviceSettings settings;
    logic::Skeleton skeleton;
    std::vector<QVector3D> end_site_offsets;
    logic::FacingBones facing;
  };
  const Setup& setup_of(const BodyDeviceModel& body);

  std::optional<Setup> setup_;
};

// What the face panel says when it shows no weights: no face device for the
// avatar, a face profile the plug-in does not drive, or no face frame yet.
// Empty when the face is driven.
std::string face_note(const FacialDeviceModel* face, const std::string& body_avatar);

}  // namespace orvinta::standin::app
