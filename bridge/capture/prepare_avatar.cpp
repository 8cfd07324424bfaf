/*
 * Rebuilds the host's mocap devices for the avatar in the bridge state. Existing devices are
 * removed first, then a body device is added and, with do_facecap set, a facial device as well.
 * Both handles are stored in the state, and the helpers configure the devices through those stored
 * handles. The avatar must already be in the state when this runs.
 */
#include "capture/prepare_avatar.h"

#include <array>

#include "core/skeleton_tables.h"
#include "state/bridge_state.h"

namespace orvinta::capture {
namespace {

using host::Enumerator;

// Any index other than 0 or 1, negative ones included, selects the head.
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

// Keeps the order of the bone table, so view i describes table record i.
std::array<host::BoneRecordView, tables::kBoneCount> bone_views() {
  std::array<host::BoneRecordView, tables::kBoneCount> views;
  for (std::size_t i = 0; i < views.size(); ++i) {
    const auto& bone = tables::bone_records[i];
    views[i] = {bone.name, bone.parent, bone.host_bone};
  }
  return views;
}

// The stream's convention: centimetres and ZXY Euler degrees, both local.
void configure_device_setting(const host::DeviceSetting& device_setting) {
  device_setting.SetMocapCoordinate(Enumerator("ECoordinateAxis_Y"),
                                    Enumerator("ECoordinateAxis_Z"),
                                    Enumerator("ECoordinateSystem_LeftHand"));
  device_setting.SetCoordinateOffset(0, {0, 0, 0});
  // Both settings are changed directly on the objects the device setting returns. No call hands
  // them back, unlike the body setting, which goes through SetBodySetting.
  const auto position_setting = device_setting.GetPositionSetting();
  const auto rotation_setting = device_setting.GetRotationSetting();
  rotation_setting.SetType(Enumerator("ERotationType_Euler"));
  rotation_setting.SetUnit(Enumerator("ERotationUnit_Degrees"));
  rotation_setting.SetEulerOrder(Enumerator("EEulerOrder_ZXY"));
  rotation_setting.SetCoordinateSpace(Enumerator("ECoordinateSpace_Local"));
  position_setting.SetUnit(Enumerator("EPositionUnit_Centimeters"));
  position_setting.SetCoordinateSpace(Enumerator("ECoordinateSpace_Local"));
}

void add_body_device(BridgeState& st) {
  const auto& avatar = st.mocap_avatar;
  st.body_device = st.mocap_manager.AddBodyDevice("BodyDevice");
  // A reference to the handle in the state, so each step below acts on the stored device.
  const auto& device = st.body_device;
  device.AddAvatar(avatar);
  device.SetEnable(avatar, true);

  // Read, change, write back: the setting is fetched for this avatar, adjusted and then passed to
  // SetBodySetting for the same avatar.
  const auto body_setting = device.GetBodySetting(avatar);
  body_setting.SetReferenceAvatar(avatar);
  body_setting.SetActivePart(Enumerator(active_part_for(st.part_index)));
  body_setting.SetMotionApplyMode(Enumerator("EMotionApplyMode_ReferenceToCoordinate"));
  device.SetBodySetting(avatar, body_setting);

  configure_device_setting(device.GetDeviceSetting());

  // Initialize copies the records into Python lists during the call, so this local array need not
  // live longer than that.
  const auto bones = bone_views();
  device.Initialize(bones);
  device.SetTPoseData(avatar, tables::t_pose_data);
}

void add_facial_device(BridgeState& st) {
  const auto& avatar = st.mocap_avatar;
  st.facial_device = st.mocap_manager.AddFacialDevice("FacialDevice");
  const auto& device = st.facial_device;
  // The facial setting is created new rather than read from the device, so it has to be passed to
  // SetFacialSetting to take effect.
  const auto facial_setting = host::FacialSetting::create();
  facial_setting.SetBlend(false);
  device.AddAvatar(avatar);
  device.SetFacialSetting(avatar, facial_setting);
  device.Initialize();
  device.SetEnable(avatar, true);
}

}  // namespace

void prepare_avatar() {
  auto& st = state();
  // Without this, preparing a second time would add devices under the same names while the earlier
  // ones still exist.
  st.mocap_manager.RemoveAllDevices();
  add_body_device(st);
  if (st.do_facecap) add_facial_device(st);
}

}  // namespace orvinta::capture
