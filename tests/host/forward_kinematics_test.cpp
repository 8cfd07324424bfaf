/*
 * Checks how a frame of device numbers becomes joint positions and rotations in the view. Settings
 * turn into a FrameConvention, bones into a Skeleton, and pose_skeleton applies both to a frame
 * that holds six numbers for each joint, position before rotation. The tests go from one local
 * rotation to chains of joints and refused input, and end with the device's axes mapped into the
 * view's. Expected rotations come from Qt's own quaternions, expected positions from offsets added
 * by hand.
 */
#include "forward_kinematics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "device_models.h"
#include "take_fixture.h"

namespace orvinta::standin::app {
namespace {

void expect_near(const QVector3D& actual, const QVector3D& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x(), expected.x(), tolerance);
  EXPECT_NEAR(actual.y(), expected.y(), tolerance);
  EXPECT_NEAR(actual.z(), expected.z(), tolerance);
}

TEST(frame_convention, zxy_degrees_is_qt_from_euler_angles) {
  const logic::FrameConvention convention = logic::frame_convention(BodyDeviceSettings{});
  // Turns about a single axis come first, then mixed ones, where a wrong order shows. The 89 on x
  // is close to 90, where the y and z turns fall on one axis.
  const std::array<double, 3> cases[] = {{0, 0, 0},      {30, 0, 0},       {0, 45, 0}, {0, 0, 60},
                                         {20, -110, 35}, {-80, 170, -150}, {89, 10, 5}};
  for (const auto& [x, y, z] : cases) {
    const QQuaternion expected = QQuaternion::fromEulerAngles(x, y, z);
    const QQuaternion actual = logic::local_rotation(convention, {x, y, z});
    // q and -q are the same rotation.
    EXPECT_NEAR(std::abs(QQuaternion::dotProduct(expected, actual)), 1.0f, 1e-5f)
        << x << " " << y << " " << z;
  }
}

TEST(frame_convention, reads_units_and_order_from_settings) {
  BodyDeviceSettings settings;
  settings.euler_order = "EEulerOrder_XYZ";
  settings.rotation_unit = "ERotationUnit_Radians";
  settings.position_unit = "EPositionUnit_Meters";
  const logic::FrameConvention convention = logic::frame_convention(settings);
  // The order lists axis indices, x as 0 and z as 2, with the axis applied first in front.
  EXPECT_EQ(convention.euler_order, (std::array<int, 3>{0, 1, 2}));
  EXPECT_NEAR(convention.degrees_per_unit, 57.2958, 1e-3);
  EXPECT_EQ(convention.cm_per_unit, 100.0);
  // X first, then Y: the x rotation is the inner one.
  const QQuaternion q = logic::local_rotation(convention, {M_PI / 2, M_PI / 2, 0});
  // The right factor of a quaternion product acts first. The order matters here: x then y takes +y
  // to +z and on to +x, while y then x would leave it at +z.
  const QQuaternion expected =
      QQuaternion::fromAxisAndAngle(0, 1, 0, 90) * QQuaternion::fromAxisAndAngle(1, 0, 0, 90);
  EXPECT_NEAR(std::abs(QQuaternion::dotProduct(q, expected)), 1.0f, 1e-5f);
}

TEST(forward_kinematics, t_pose_stacks_offsets_up_the_spine) {
  const logic::Skeleton skeleton = logic::skeleton_from(test::capture_bones());
  const auto pose =
      logic::pose_skeleton(skeleton, test::capture_t_pose(), logic::FrameConvention{});
  // hips, spine, spine1, spine2, spine3, neck, head: no rotation on the way.
  const float head_y = 87.879f + 18.509f + 11.312f + 17.76f + 11.312f + 28.309f + 7.258f;
  // The seven offsets add up to 182.339.
  expect_near(pose[12].position, {0, head_y, 0.247f});
  EXPECT_GT(pose[16].position.x(), 60.0f);  // right hand on +x
  EXPECT_LT(pose[39].position.x(), -60.0f);
}

TEST(forward_kinematics, parent_rotation_carries_children) {
  const logic::Skeleton skeleton = logic::skeleton_from(test::capture_bones());
  std::vector<double> frame = test::capture_t_pose();
  frame[4] = 90;  // hips yaw
  // This yaw sends (x, y, z) to (z, y, -x), so the 9.124 that the spine's offset has on x arrives
  // as -9.124 on z and its height stays.
  const auto pose = logic::pose_skeleton(skeleton, frame, logic::FrameConvention{});
  // Yaw 90 about y turns +x into -z.
  expect_near(pose[1].position - pose[0].position, {-0.055f, 5.136f, -9.124f});
  // The shoulder's own z rotation composes under the hips' yaw.
  const QQuaternion expected =
      QQuaternion::fromEulerAngles(0, 90, 0) * QQuaternion::fromEulerAngles(0, 0, 20);
  EXPECT_NEAR(std::abs(QQuaternion::dotProduct(pose[13].rotation, expected)), 1.0f, 1e-5f);
}

TEST(forward_kinematics, rejects_bad_skeletons_and_short_frames) {
  // The child names a parent that is listed after it, which is refused: parents have to come
  // first.
  EXPECT_THROW(logic::skeleton_from({{"child", "root", ""}, {"root", "", ""}}),
               std::invalid_argument);
  const logic::Skeleton skeleton = logic::skeleton_from(test::capture_bones());
  // One number short of the 59 * 6 = 354 that the capture skeleton takes.
  EXPECT_THROW(logic::pose_skeleton(skeleton, std::vector<double>(353), logic::FrameConvention{}),
               std::invalid_argument);
}

TEST(forward_kinematics, world_space_blocks_are_taken_as_they_are) {
  BodyDeviceSettings settings;
  settings.position_space = settings.rotation_space = "ECoordinateSpace_World";
  const logic::Skeleton skeleton = logic::skeleton_from({{"root", "", ""}, {"tip", "root", ""}});
  // Read as local values, the root's yaw and height would carry the tip to {0, 20, -5}.
  const auto pose = logic::pose_skeleton(skeleton, {0, 10, 0, 0, 90, 0, 5, 10, 0, 0, 0, 0},
                                         logic::frame_convention(settings));
  expect_near(pose[1].position, {5, 10, 0});
}

struct AxisCase {
  const char *up, *front, *system;
  QVector3D device, view;
};

TEST(coordinate_basis, device_frames_map_into_the_view_frame) {
  // The coordinates 1, 2 and 3 differ, so each swap or sign change shows in the result. Up lands
  // on the view's y and front on its z; changing the hand flips x alone. An unknown up axis gives
  // the same result as Y.
  const AxisCase cases[] = {
      {"ECoordinateAxis_Y",
       "ECoordinateAxis_Z",
       "ECoordinateSystem_LeftHand",
       {1, 2, 3},
       {1, 2, 3}},
      {"ECoordinateAxis_Y",
       "ECoordinateAxis_Z",
       "ECoordinateSystem_RightHand",
       {1, 2, 3},
       {-1, 2, 3}},
      {"ECoordinateAxis_Z",
       "ECoordinateAxis_Y",
       "ECoordinateSystem_LeftHand",
       {1, 2, 3},
       {-1, 3, 2}},
      {"ECoordinateAxis_Z",
       "ECoordinateAxis_Y",
       "ECoordinateSystem_RightHand",
       {1, 2, 3},
       {1, 3, 2}},
      {"ECoordinateAxis_Z",
       "ECoordinateAxis_X",
       "ECoordinateSystem_LeftHand",
       {1, 2, 3},
       {2, 3, 1}},
      {"bogus", "ECoordinateAxis_Z", "ECoordinateSystem_LeftHand", {1, 2, 3}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    const auto v =
        device_to_view(c.up, c.front, c.system).apply({c.device.x(), c.device.y(), c.device.z()});
    // Swaps and sign changes leave small whole numbers exact, so no tolerance is needed.
    EXPECT_EQ(QVector3D(v[0], v[1], v[2]), c.view) << c.up << " " << c.front << " " << c.system;
  }
}

TEST(coordinate_basis, view_positions_honour_the_device_frame) {
  // A Z-up device: the hip height arrives on z and must end up on the view's y.
  BodyDeviceSettings settings;
  settings.up_axis = "ECoordinateAxis_Z";
  settings.front_axis = "ECoordinateAxis_Y";
  settings.coordinate_system = "ECoordinateSystem_RightHand";
  const logic::Skeleton skeleton = logic::skeleton_from({{"hips", "", ""}});
  const auto points = logic::view_positions(skeleton, {0, 0, 90, 0, 0, 0}, settings);
  // x and the front are 0 here, so this shows where up goes but not the sign of x.
  expect_near(points[0], {0, 90, 0});
}

}  // namespace
}  // namespace orvinta::standin::app
