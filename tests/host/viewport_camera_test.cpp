// The viewport shows the performer: from the front as the hips turn, the
// whole body framed whatever the pose, and where the head faces.
#include <gtest/gtest.h>

#include <cmath>

#include "body_picture.h"
#include "device_models.h"
#include "take_fixture.h"
#include "viewport.h"

namespace orvinta::standin::app {
namespace {

constexpr float kPi = 3.14159265f;

QVector3D facing_at(float degrees) {
  return {std::sin(degrees * kPi / 180), 0, std::cos(degrees * kPi / 180)};
}

// The capture skeleton posed from one frame of blocks, as the viewport gets it.
ViewportPose device_pose(const std::vector<double>& blocks) {
  const logic::Skeleton skeleton = logic::skeleton_from(test::capture_bones());
  const BodyDeviceSettings settings;
  const std::vector<double> t_pose = test::capture_t_pose();
  const logic::FacingBones facing = logic::device_facing_bones(skeleton, t_pose, settings);
  logic::ViewFrame frame = logic::view_frame(
      skeleton, logic::device_end_sites(skeleton, t_pose, settings), blocks, settings, facing);
  ViewportPose pose;
  pose.skeleton = skeleton;
  pose.joints = std::move(frame.joints);
  pose.end_sites = std::move(frame.end_sites);
  pose.facing = frame.facing;
  pose.head = facing.head;
  return pose;
}

std::size_t bone(const ViewportPose& pose, const std::string& name) {
  for (std::size_t b = 0; b < pose.skeleton.size(); ++b)
    if (pose.skeleton.names[b] == name) return b;
  ADD_FAILURE() << "no bone " << name;
  return 0;
}

// The camera turns to where the hips face only past its slack, then all the
// way, smoothly: twisting in place leaves it still.
TEST(orbit_camera, turns_with_the_hips_past_a_slack) {
  const struct {
    float start, hips, seconds, expected;
  } rows[] = {
      {0, 15, 10, 0},         // a twist within the slack
      {0, 90, 10, 90},        // a turn, followed to the front
      {0, 180, 10, 180},      // turned round
      {160, -160, 10, -160},  // the short way across 180
      {0, 90, 0.8f, 56.9f},   // after one time constant, two thirds of the way
  };
  for (const auto& row : rows) {
    logic::OrbitCamera camera;
    camera.facing = row.start;
    for (float t = 0; t < row.seconds - 1e-4f; t += 0.01f)
      logic::turn_with(camera, facing_at(row.hips), 0.01f);
    EXPECT_NEAR(std::remainder(camera.facing - row.expected, 360.0f), 0, 2.5f)
        << row.start << " -> " << row.hips << " in " << row.seconds << " s";
  }
}

// Whatever the body does with its bones' lengths (hands raised, arms out, a
// leg kicked up), every preset of every window shape shows all of it.
TEST(orbit_camera, presets_frame_every_pose_the_bones_allow) {
  const ViewportPose pose = device_pose(test::capture_t_pose());
  const QVector3D hips = pose.joints.front();
  // The farthest a point can be from the hips along the bones.
  std::vector<float> along(pose.joints.size(), 0);
  float reach = 0;
  for (std::size_t j = 1; j < pose.joints.size(); ++j) {
    const int p = pose.skeleton.parents[j];
    along[j] = along[p] + (pose.joints[j] - pose.joints[p]).length();
    reach = std::max(reach, along[j]);
  }
  for (const logic::EndSitePoint& tip : pose.end_sites)
    reach = std::max(reach, along[tip.bone] + (tip.position - pose.joints[tip.bone]).length());
  ASSERT_GT(reach, 100.0f);
  std::vector<QVector3D> reachable;
  for (int a = 0; a < 24; ++a)
    for (int e = -6; e <= 6; ++e) {
      const float azimuth = a * kPi / 12, elevation = e * kPi / 12;
      const QVector3D p =
          hips + reach * QVector3D(std::cos(elevation) * std::sin(azimuth), std::sin(elevation),
                                   std::cos(elevation) * std::cos(azimuth));
      if (p.y() >= 0) reachable.push_back(p);
    }
  for (const QSize size : {QSize(640, 480), QSize(1600, 500), QSize(400, 900)})
    for (const logic::ViewPreset preset :
         {logic::ViewPreset::Front, logic::ViewPreset::Side, logic::ViewPreset::Top}) {
      logic::OrbitCamera camera;
      logic::apply_preset(camera, preset);
      logic::frame_body(camera, {pose.joints, pose.skeleton.parents, pose.end_sites}, size);
      const logic::Projector project(camera, size);
      int outside = 0;
      for (const QVector3D& p : reachable) {
        const auto at = project(p);
        outside += !at || !QRectF(QPointF(0, 0), QSizeF(size)).contains(*at);
      }
      EXPECT_EQ(outside, 0) << static_cast<int>(preset) << " " << size.width() << "x"
                            << size.height();
    }
}

// The head's face marker points where the head faces: a head turned to the
// performer's right (+45 degrees of yaw in the stream) points to the
// viewer's left from the front, one facing ahead points at the camera.
TEST(viewport_face_marker, shows_where_the_head_faces) {
  const QSize size(640, 480);
  const auto nose_of = [&](double head_yaw) {
    std::vector<double> blocks = test::capture_t_pose();
    const ViewportPose t_pose = device_pose(blocks);
    blocks[6 * bone(t_pose, "head") + 4] = head_yaw;
    const ViewportPose pose = device_pose(blocks);
    logic::OrbitCamera camera;
    logic::apply_preset(camera, logic::ViewPreset::Front);
    logic::frame_body(camera, {pose.joints, pose.skeleton.parents, pose.end_sites}, size);
    return picture_body(pose, logic::Projector(camera, size), size).face;
  };
  const FaceMarker ahead = nose_of(0), turned = nose_of(45);
  ASSERT_FALSE(ahead.ring.isEmpty());
  ASSERT_FALSE(turned.ring.isEmpty());
  EXPECT_LT(std::abs(ahead.nose.dx()), 1.0);  // seen end on
  EXPECT_LT(turned.nose.dx(), -3.0);          // toward the viewer's left
  EXPECT_GT(turned.ring.boundingRect().width(), 3.0);
}

// The first pose is seen from the front of the performer, whichever way the
// hips face; with turning off the camera then stays where it is.
TEST(viewport, first_pose_is_seen_from_the_front_and_turning_can_be_fixed) {
  Viewport viewport(nullptr);
  viewport.resize(640, 480);
  std::vector<double> blocks = test::capture_t_pose();
  blocks[4] = 180;  // hips' yaw: facing -z
  viewport.set_pose(device_pose(blocks));
  EXPECT_NEAR(std::abs(viewport.camera().facing), 180.0f, 2.5f);
  viewport.set_turn_with_performer(false);
  blocks[4] = 0;
  for (int i = 0; i < 50; ++i) viewport.set_pose(device_pose(blocks));
  EXPECT_NEAR(std::abs(viewport.camera().facing), 180.0f, 2.5f);
}

}  // namespace
}  // namespace orvinta::standin::app
