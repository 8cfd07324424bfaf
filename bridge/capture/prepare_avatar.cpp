/*
 * Rebuilds the host's mocap devices around the avatar held in the bridge state. prepare_devices
 * removes the old devices, then adds and configures the body device and, with face capture on, the
 * facial one. prepare_avatar gets there through set_up_preparation, which records the outcome,
 * while select_avatar calls prepare_devices directly.
 */
#include "capture/prepare_avatar.h"

#include "capture/set_up.h"
#include "core/skeleton_tables.h"
#include "state/bridge_state.h"

namespace orvinta::capture {
namespace {

using host::Enumerator;

// Index 0 gives the full body and 1 the upper body; any other value, 2 or -1 alike, gives the
// head.
const char* active_part_for(long part_index) {
  switch (part_index) {
    case 0:
      return "EBodyActivePart_FullBody";
    case 1:
      return "EBodyActivePart_UpperBody";
    default:
      return "EBodyActivePart_Head";
  }
}

// The stream's convention: centimetres and ZXY Euler degrees, both local.
void configure_device_setting(const host::DeviceSetting& device_setting) {
  device_setting.SetMocapCoordinate(Enumerator("ECoordinateAxis_Y"),
                                    Enumerator("ECoordinateAxis_Z"),
                                    Enumerator("ECoordinateSystem_LeftHand"));
  device_setting.SetCoordinateOffset(0, {0, 0, 0});
  const auto position_setting = device_setting.GetPositionSetting();
  const auto rotation_setting = device_setting.GetRotationSetting();
  rotation_setting.SetType(Enumerator("ERotationType_Euler"));
  rotation_setting.SetUnit(Enumerator("ERotationUnit_Degrees"));
  rotation_setting.SetEulerOrder(Enumerator("EEulerOrder_ZXY"));
  rotation_setting.SetCoordinateSpace(Enumerator("ECoordinateSpace_Local"));
  position_setting.SetUnit(Enumerator("EPositionUnit_Centimeters"));
  position_setting.SetCoordinateSpace(Enumerator("ECoordinateSpace_Local"));
}

void set_up_body_device(const host::BodyDevice& device, const host::Avatar& avatar,
                        long part_index) {
  device.AddAvatar(avatar);
  device.SetEnable(avatar, true);

  // This setting is edited and then handed back with SetBodySetting; the device setting below is
  // changed through the returned object, with no such call after it.
  const auto body_setting = device.GetBodySetting(avatar);
  body_setting.SetReferenceAvatar(avatar);
  body_setting.SetActivePart(Enumerator(active_part_for(part_index)));
  body_setting.SetMotionApplyMode(Enumerator("EMotionApplyMode_ReferenceToCoordinate"));
  device.SetBodySetting(avatar, body_setting);

  configure_device_setting(device.GetDeviceSetting());

  device.Initialize(core::bone_records);
  device.SetTPoseData(avatar, core::t_pose_data);
}

void set_up_facial_device(const host::FacialDevice& device, const host::Avatar& avatar) {
  const auto facial_setting = host::FacialSetting::create();
  facial_setting.SetBlend(false);
  device.AddAvatar(avatar);
  device.SetFacialSetting(avatar, facial_setting);
  device.Initialize();
  // The face device enables the avatar last, after Initialize, whereas the body device enables it
  // before its settings.
  device.SetEnable(avatar, true);
}

// Each device is stored once the host made it, whatever its set-up then meets.
void add_body_device(state::BridgeState& st) {
  st.body_device = st.mocap_manager.AddBodyDevice("BodyDevice");
  set_up_body_device(st.body_device, st.mocap_avatar, st.part_index);
}

void add_facial_device(state::BridgeState& st) {
  st.facial_device = st.mocap_manager.AddFacialDevice("FacialDevice");
  set_up_facial_device(st.facial_device, st.mocap_avatar);
}

}  // namespace

void prepare_avatar() {
  // The selection must not come this way: it already runs inside the set-up step, and a nested one
  // would log the same failure twice.
  set_up_preparation();
}

void prepare_devices() {
  auto& st = state::bridge();
  // If this throws, the stored devices stay as they were; once it returns, they are cleared before
  // anything is added, so a failed AddBodyDevice leaves an empty body device.
  st.mocap_manager.RemoveAllDevices();
  // The manager holds no device now. With face capture off no face frame is
  // sent, and the face device of an earlier preparation stays named.
  st.body_device = {};
  if (st.do_facecap) st.facial_device = {};
  add_body_device(st);
  // Runs only after the body device is fully set up; an exception there means no facial device is
  // added.
  if (st.do_facecap) add_facial_device(st);
}

}  // namespace orvinta::capture
