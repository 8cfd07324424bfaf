#include "device_pose.h"

#include <stdexcept>

#include "avatar_scene.h"
#include "core/face_weight_tables.h"
#include "drawable_range.h"
#include "frame_convention.h"
#include "mocap_manager.h"

namespace orvinta::standin::app {

const DevicePoseReader::Setup& DevicePoseReader::setup_of(const BodyDeviceModel& body) {
  if (setup_ && setup_->bones == body.bones && setup_->t_pose == body.t_pose &&
      setup_->settings == body.settings)
    return *setup_;
  setup_.reset();  // until the new one is whole: a bad set-up throws
  Setup setup{body.bones, body.t_pose, body.settings, logic::skeleton_from(body.bones), {}, {}};
  const std::vector<double> t_pose =
      logic::drawable_blocks(body.t_pose, logic::frame_convention(body.settings));
  setup.end_site_offsets = logic::device_end_sites(setup.skeleton, t_pose, body.settings);
  setup.facing = logic::device_facing_bones(setup.skeleton, t_pose, body.settings);
  return setup_.emplace(std::move(setup));
}

ViewportPose DevicePoseReader::read(bool at_rest) {
  ViewportPose pose;
  const MocapManagerModel& manager = MocapManagerModel::instance();
  if (const BodyDeviceModel* body = manager.body_device()) {
    pose.avatar = body->avatar;
    try {
      const Setup& setup = setup_of(*body);
      pose.skeleton = setup.skeleton;
      // Before the first frame the avatar stands in the device's T-pose.
      const auto& blocks = body->latest.empty() || at_rest ? body->t_pose : body->latest;
      logic::ViewFrame frame =
          logic::view_frame(setup.skeleton, setup.end_site_offsets,
                            logic::drawable_blocks(blocks, logic::frame_convention(body->settings)),
                            body->settings, setup.facing);
      pose.joints = std::move(frame.joints);
      pose.end_sites = std::move(frame.end_sites);
      pose.facing = frame.facing;
      pose.head = setup.facing.head;
    } catch (const std::invalid_argument&) {
      pose.joints.clear();  // not set up yet, or a frame of another shape
      pose.end_sites.clear();
    }
  }
  const FacialDeviceModel* face = manager.facial_device();
  if (face) {
    pose.expression_names = face->expression_names;
    if (!at_rest) pose.weights = face->latest;
  }
  pose.face_note = face && at_rest ? "Face of " + pose.avatar + ": at rest, not captured"
                                   : face_note(face, pose.avatar);
  return pose;
}

namespace {

// The plug-in drives only the face profiles of its table.
bool profile_is_driven(const std::string& avatar) {
  for (const AvatarModel& model : scene())
    if (model.name == avatar) return core::profile_index(model.expression_set) >= 0;
  return true;  // not in the scene: nothing to say about it
}

}  // namespace

std::string face_note(const FacialDeviceModel* face, const std::string& body_avatar) {
  // A face device without an avatar name borrows the body's.
  const std::string& avatar = face && !face->avatar.empty() ? face->avatar : body_avatar;
  const std::string whose = avatar.empty() ? "the avatar" : avatar;
  if (!face) return body_avatar.empty() ? "" : "Face of " + whose + ": not captured";
  if (!face->latest.empty()) return "";
  if (!profile_is_driven(avatar))
    return "Face of " + whose + ": not driven (the plug-in does not support its face profile)";
  return "Face of " + whose + ": not driven (no face frame reached its device yet)";
}

}  // namespace orvinta::standin::app
