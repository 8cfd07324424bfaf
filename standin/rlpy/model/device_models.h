// What the host's mocap devices hold: the bones and settings they were set up
// with, the frames they received, and the take a record run leaves.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "avatar_scene.h"

namespace orvinta::standin {

struct BoneSetup {
  std::string name, parent, host_bone;
  bool operator==(const BoneSetup&) const = default;
};

// How the body device was told to read its frames (names of the enumerators).
struct BodyDeviceSettings {
  std::string active_part = "EBodyActivePart_FullBody";
  std::string motion_apply_mode = "EMotionApplyMode_ReferenceToCoordinate";
  std::string reference_avatar;  // name, empty if none was set
  std::string rotation_type = "ERotationType_Euler";
  std::string euler_order = "EEulerOrder_ZXY";
  std::string rotation_unit = "ERotationUnit_Degrees";
  std::string position_unit = "EPositionUnit_Centimeters";
  std::string rotation_space = "ECoordinateSpace_Local";
  std::string position_space = "ECoordinateSpace_Local";
  std::string up_axis = "ECoordinateAxis_Y", front_axis = "ECoordinateAxis_Z";
  std::string coordinate_system = "ECoordinateSystem_LeftHand";
  int offset_index = 0;
  std::vector<double> coordinate_offset = {0, 0, 0};
  bool operator==(const BodyDeviceSettings&) const = default;
};

using Clock = std::chrono::steady_clock;

struct BodySample {
  double time_s;               // since the take started
  std::vector<double> values;  // 354: per bone position x,y,z (cm), rotation x,y,z (deg)
};
struct FaceSample {
  double time_s;
  std::vector<double> weights;  // one per avatar expression
};

struct BodyDeviceModel {
  std::string name;
  std::string avatar;                               // name of the avatar added, empty if none
  std::shared_ptr<const AvatarModel> avatar_model;  // the scene's, when added through RLPy
  bool enabled = false;
  BodyDeviceSettings settings;
  std::vector<BoneSetup> bones;  // from Initialize
  std::vector<double> t_pose;    // from SetTPoseData
  std::vector<double> latest;    // last ProcessData values, empty before the first
  std::size_t frames_received = 0;
  Clock::time_point last_frame_time{};
};

struct FacialDeviceModel {
  std::string name;
  std::string avatar;
  std::shared_ptr<const AvatarModel> avatar_model;
  std::vector<std::string> expression_names;  // of the avatar added
  bool enabled = false, initialized = false, blend = false;
  std::vector<double> latest;
  std::size_t frames_received = 0;
  Clock::time_point last_frame_time{};
};

// A finished recording, handed out when Stop ends a record run.
struct Take {
  std::string avatar;
  std::vector<BoneSetup> bones;
  std::vector<double> t_pose;
  BodyDeviceSettings settings;
  std::vector<BodySample> body;
  std::vector<std::string> expression_names;
  std::vector<FaceSample> face;
};

}  // namespace orvinta::standin
