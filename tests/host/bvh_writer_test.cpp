/*
 * Writes takes as BVH text, reads them back with the tests' own reader and compares the result
 * with what the viewport's functions compute. Files use a frame mirrored in x, so positions pass
 * through stream_file_mirror before they are compared with the viewport's. The tests cover the
 * hierarchy and its offsets, joints and End Sites under several device frames, the body's End
 * Sites in the T-pose, world-space input, and input that is too short.
 */
#include "bvh_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "bvh_reader.h"
#include "coordinate_basis.h"
#include "device_models.h"
#include "forward_kinematics.h"
#include "take_fixture.h"

namespace orvinta::standin::app {
namespace {

// Goes through the actual text, so rounding in the written numbers is part of what the tolerances
// below allow. Text the reader cannot parse throws and fails the test.
test::BvhFile round_trip(const Take& take) {
  std::ostringstream out;
  logic::write_bvh(out, take);
  return test::read_bvh(out.str());
}

TEST(bvh_writer, hierarchy_has_every_bone_with_t_pose_offsets) {
  const test::BvhFile file = round_trip(test::capture_take(5));
  ASSERT_EQ(file.joints.size(), 59u);
  EXPECT_EQ(file.joints[0].name, "hips");
  // Only the root carries position channels. The others have three rotations, in the order Y, X,
  // Z, and take their place from the OFFSET.
  EXPECT_EQ(file.joints[0].channels,
            (std::vector<std::string>{"Xposition", "Yposition", "Zposition", "Yrotation",
                                      "Xrotation", "Zrotation"}));
  EXPECT_EQ(file.joints[1].channels,
            (std::vector<std::string>{"Yrotation", "Xrotation", "Zrotation"}));
  // rightupleg: the T-pose offset, x mirrored into the file's right-handed frame.
  EXPECT_EQ(file.joints[1].name, "rightupleg");
  EXPECT_NEAR(file.joints[1].offset[0], -9.124, 1e-6);
  EXPECT_NEAR(file.joints[1].offset[1], 5.136, 1e-6);
  EXPECT_EQ(file.frames.size(), 5u);
  EXPECT_NEAR(file.frame_time, 1.0 / 60.0, 1e-6);
}

// Axis and handedness names as the take's settings spell them.
struct FrameCase {
  const char *up, *front, *system;
};

// The file's own forward kinematics must land every joint where the viewport
// puts it, for the plug-in's device frame and for others.
TEST(bvh_writer, world_positions_match_the_viewport_pose) {
  const FrameCase cases[] = {
      {"ECoordinateAxis_Y", "ECoordinateAxis_Z", "ECoordinateSystem_LeftHand"},
      {"ECoordinateAxis_Y", "ECoordinateAxis_Z", "ECoordinateSystem_RightHand"},
      {"ECoordinateAxis_Z", "ECoordinateAxis_Y", "ECoordinateSystem_RightHand"},
  };
  for (const auto& c : cases) {
    // The settings are changed after the capture, so the same numbers are read in another frame.
    // The writer and the viewport functions both get these settings, and must still agree.
    Take take = test::capture_take(4);
    take.settings.up_axis = c.up;
    take.settings.front_axis = c.front;
    take.settings.coordinate_system = c.system;
    const test::BvhFile file = round_trip(take);
    const logic::Skeleton skeleton = logic::skeleton_from(take.bones);
    const AxisMap from_bvh = stream_file_mirror();  // a mirror of x is its own inverse
    for (std::size_t f = 0; f < take.body.size(); ++f) {
      const auto expected = logic::view_positions(skeleton, take.body[f].values, take.settings);
      const auto actual = test::bvh_world_positions(file, f);
      // Both lists are walked with one index, so their lengths must match first.
      ASSERT_EQ(actual.size(), expected.size());
      for (std::size_t j = 0; j < actual.size(); ++j) {
        // Undoes the file's mirror: an x of -9.124 in the file is compared as 9.124.
        const auto v = from_bvh.apply(actual[j]);
        // File order is depth first; the capture skeleton lists bones that way too.
        ASSERT_EQ(file.joints[j].name, skeleton.names[j]);
        EXPECT_NEAR(v[0], expected[j].x(), 2e-3)
            << c.up << c.system << " frame " << f << " " << file.joints[j].name;
        EXPECT_NEAR(v[1], expected[j].y(), 2e-3)
            << c.up << c.system << " frame " << f << " " << file.joints[j].name;
        EXPECT_NEAR(v[2], expected[j].z(), 2e-3)
            << c.up << c.system << " frame " << f << " " << file.joints[j].name;
      }
      // The End Sites land where the viewport draws the tips.
      const auto tips =
          logic::view_end_sites(skeleton, take.t_pose, take.body[f].values, take.settings);
      const auto file_tips = test::bvh_end_site_positions(file, f);
      ASSERT_EQ(file_tips.size(), tips.size());
      for (std::size_t e = 0; e < tips.size(); ++e) {
        // Tips are paired by position in the two lists, so this makes sure both belong to the same
        // bone before their places are compared.
        ASSERT_EQ(file.joints[static_cast<std::size_t>(file.end_sites[e].parent)].name,
                  skeleton.names[static_cast<std::size_t>(tips[e].bone)]);
        const auto v = from_bvh.apply(file_tips[e]);
        for (int axis = 0; axis < 3; ++axis)
          EXPECT_NEAR(v[axis], tips[e].position[axis], 2e-3)
              << c.up << c.system << " frame " << f << " tip of " << skeleton.names[tips[e].bone];
      }
    }
  }
}

// In the T-pose each foot's End Site lies on the floor ahead of the ankle, the
// head's above it, a fingertip further along the finger.
TEST(bvh_writer, end_sites_follow_the_body) {
  // No captured frames, then the T-pose itself as the only one, so the expected places follow from
  // the rest pose alone.
  Take take = test::capture_take(0);
  take.body.push_back({0.0, take.t_pose});
  const test::BvhFile file = round_trip(take);
  const auto joints = test::bvh_world_positions(file, 0);
  const auto tips = test::bvh_end_site_positions(file, 0);
  // The ASSERT macros cannot be used in a lambda that returns a value, so a missing name is
  // recorded as a failure and index 0 is returned to keep the later lookups in range.
  const auto find_joint = [&](const std::string& name) {
    for (std::size_t j = 0; j < file.joints.size(); ++j)
      if (file.joints[j].name == name) return j;
    ADD_FAILURE() << name;
    return std::size_t{0};
  };
  // Finds the tip through its parent's name, since an End Site has none of its own. `tips` runs in
  // the order of file.end_sites, so one index serves both.
  const auto tip_of = [&](const std::string& name) {
    for (std::size_t e = 0; e < file.end_sites.size(); ++e)
      if (file.joints[static_cast<std::size_t>(file.end_sites[e].parent)].name == name)
        return tips[e];
    ADD_FAILURE() << "no End Site under " << name;
    return std::array<double, 3>{};
  };
  for (const char* foot : {"leftfoot", "rightfoot"}) {
    const auto ankle = joints[find_joint(foot)], toe = tip_of(foot);
    EXPECT_NEAR(toe[1], 0.0, 1e-3) << foot;       // on the floor
    EXPECT_GT(toe[2] - ankle[2], 12.0) << foot;   // well ahead: +z is front in files too
    EXPECT_NEAR(toe[0], ankle[0], 1e-3) << foot;  // straight ahead
  }
  // The head's tip must lie straight above its joint: more than 10 units higher, with x and z
  // unchanged.
  const auto head = joints[find_joint("head")], top = tip_of("head");
  EXPECT_GT(top[1] - head[1], 10.0);
  EXPECT_NEAR(top[0], head[0], 1e-3);
  EXPECT_NEAR(top[2], head[2], 1e-3);
  const auto last = joints[find_joint("lefthandindex3")],
             before = joints[find_joint("lefthandindex2")], nail = tip_of("lefthandindex3");
  // `bone` runs from the joint before the last to the last one, `on` from there to the tip.
  std::array<double, 3> bone{}, on{};
  for (int i = 0; i < 3; ++i) bone[i] = last[i] - before[i], on[i] = nail[i] - last[i];
  // The cosine of the angle between the two, which does not depend on their lengths. Above 0.9999
  // the tip is within about 0.8 degrees of the finger's line.
  const double along = (bone[0] * on[0] + bone[1] * on[1] + bone[2] * on[2]) /
                       std::sqrt((bone[0] * bone[0] + bone[1] * bone[1] + bone[2] * bone[2]) *
                                 (on[0] * on[0] + on[1] * on[1] + on[2] * on[2]));
  EXPECT_GT(along, 0.9999);
}

// In world space the arm's values already include the root's turn, so the writer has to take it
// out before writing. Used as an offset from the root, the arm's world position would end up at y
// = 200 instead of 100.
TEST(bvh_writer, world_space_frames_are_written_as_local_rotations) {
  Take take;
  take.bones = {{"root", "", ""}, {"arm", "root", ""}};
  take.settings.position_space = take.settings.rotation_space = "ECoordinateSpace_World";
  // Six values per bone, position then rotation: the root at height 100 and the arm 10 along x
  // from it. Turning the root 90 degrees about y carries that 10 to z = -10.
  take.t_pose = {0, 100, 0, 0, 0, 0, 10, 100, 0, 0, 0, 0};
  // The root turned 90 about y, the arm's world position and rotation following it.
  take.body = {{0, {0, 100, 0, 0, 90, 0, 0, 100, -10, 0, 90, 0}}};
  const test::BvhFile file = round_trip(take);
  const auto positions = test::bvh_world_positions(file, 0);
  const auto v = stream_file_mirror().apply(positions[1]);
  EXPECT_NEAR(v[0], 0, 1e-3);
  EXPECT_NEAR(v[1], 100, 1e-3);
  EXPECT_NEAR(v[2], -10, 1e-3);
}

// The capture's 59 bones need 59 * 6 = 354 values in each frame and in the T-pose. Either one
// being short must throw.
TEST(bvh_writer, rejects_short_data) {
  Take take = test::capture_take(1);
  take.body[0].values.resize(100);
  std::ostringstream out;
  EXPECT_THROW(logic::write_bvh(out, take), std::invalid_argument);
  // A new take, so that the T-pose is the only thing wrong in the second check.
  take = test::capture_take(1);
  take.t_pose.resize(10);
  EXPECT_THROW(logic::write_bvh(out, take), std::invalid_argument);
}

}  // namespace
}  // namespace orvinta::standin::app
