#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "frame_checks.h"
#include "simulator/bone_aliases.h"
#include "simulator/bvh_parser.h"
#include "simulator/bvh_retarget.h"
#include "simulator/rotation.h"

namespace orvinta::sim {
namespace {

std::size_t bone(std::string_view name) {
  for (std::size_t i = 0; i < tables::kBoneCount; ++i)
    if (tables::bone_records[i].name == name) return i;
  ADD_FAILURE() << "no bone " << name;
  return 0;
}

// Hips, a spine joint with the channel order under test and a left leg on -x
// (the stream skeleton's own facing). Two frames.
std::string fixture(const std::string& spine_channels, const std::string& spine_values,
                    double left_x = -9.0) {
  return "HIERARCHY\n"
         "ROOT Hips\n{\n  OFFSET 0 0 0\n"
         "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
         "  JOINT Spine\n  {\n    OFFSET 0 10 0\n    CHANNELS 3 " +
         spine_channels +
         "\n"
         "    End Site\n    {\n      OFFSET 0 5 0\n    }\n  }\n"
         "  JOINT LeftUpLeg\n  {\n    OFFSET " +
         std::to_string(left_x) +
         " -2 0\n"
         "    CHANNELS 3 Zrotation Xrotation Yrotation\n"
         "    End Site\n    {\n      OFFSET 0.799 -40.596 1.424\n    }\n  }\n}\n"
         "MOTION\nFrames: 2\nFrame Time: 0.02\n"
         "1 40 2 0 0 0 " +
         spine_values +
         " 0 0 0\n"
         "3 44 -2 0 0 0 " +
         spine_values + " 0 0 0\n";
}

BvhClip parse_ok(const std::string& text) {
  auto parsed = parse_bvh(text);
  if (auto* error = std::get_if<std::string>(&parsed)) ADD_FAILURE() << *error;
  return std::get<BvhClip>(parsed);
}

QQuaternion about(char axis, float degrees) {
  return QQuaternion::fromAxisAndAngle(axis == 'X', axis == 'Y', axis == 'Z', degrees);
}

bool same_rotation(const QQuaternion& a, const QQuaternion& b) {
  return std::abs(QQuaternion::dotProduct(a.normalized(), b.normalized())) > 0.99999f;
}

TEST(bvh_parser, reads_hierarchy_and_motion) {
  const BvhClip clip = parse_ok(fixture("Zrotation Xrotation Yrotation", "10 20 30"));
  ASSERT_EQ(clip.joints.size(), 5u);  // two end sites
  EXPECT_EQ(clip.joints[0].name, "Hips");
  EXPECT_EQ(clip.joints[1].name, "Spine");
  EXPECT_EQ(clip.joints[1].parent, 0);
  EXPECT_TRUE(clip.joints[2].end_site());
  EXPECT_EQ(clip.joints[3].name, "LeftUpLeg");
  EXPECT_EQ(clip.joints[3].first_channel, 9u);
  EXPECT_EQ(clip.channel_count, 12u);
  EXPECT_EQ(clip.frame_count, 2u);
  EXPECT_DOUBLE_EQ(clip.frame_time, 0.02);
  EXPECT_EQ(clip.frame(1)[0], 3.0);
  EXPECT_EQ(clip.frame(1)[7], 20.0);
  // A frame more than announced is left out.
  const std::string text = fixture("Zrotation Xrotation Yrotation", "10 20 30");
  EXPECT_EQ(parse_ok(text + text.substr(text.rfind("3 44"))).frame_count, 2u);
}

TEST(bvh_parser, reports_what_is_wrong_and_where) {
  const std::string good = fixture("Zrotation Xrotation Yrotation", "10 20 30");
  const struct {
    std::string text;
    const char* message;
  } rows[] = {
      {"", "expected 'HIERARCHY'"},
      {good.substr(0, good.find("MOTION")), "expected 'MOTION'"},
      {fixture("Zrotation Wrotation Yrotation", "1 2 3"), "unknown channel 'Wrotation'"},
      {good.substr(0, good.size() - 8), "motion ends after 1 of 2 frames"},
      {fixture("Zrotation Xrotation Yrotation", "1 2 x"), "expected a number, found 'x'"},
  };
  for (const auto& row : rows) {
    auto parsed = parse_bvh(row.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << row.message;
    EXPECT_NE(std::get<std::string>(parsed).find(row.message), std::string::npos)
        << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<std::string>(parsed).rfind("line ", 0), 0u);
  }
}

// The file's channel order, whatever it is, becomes the frame's angle
// convention: the angles sent give back the joint's rotation.
TEST(bvh_retarget, converts_any_channel_order_to_the_frame_convention) {
  const char* orders[] = {"Zrotation Xrotation Yrotation", "Xrotation Yrotation Zrotation",
                          "Yrotation Zrotation Xrotation", "Zrotation Yrotation Xrotation"};
  const float values[] = {25.0f, -40.0f, 70.0f};
  for (const char* order : orders) {
    const BvhClip clip = parse_ok(fixture(order, "25 -40 70"));
    QQuaternion expected;
    for (int i = 0; i < 3; ++i) expected = expected * about(order[i * 10], values[i]);
    EXPECT_TRUE(same_rotation(joint_rotation(clip.joints[1], clip.frame(0)), expected)) << order;

    const RetargetedClip out = retarget(clip);
    ASSERT_EQ(out.frames.size(), 2u);
    const double* spine = out.frames[0].data() + 6 * bone("spine");
    EXPECT_TRUE(same_rotation(quaternion_of({spine[3], spine[4], spine[5]}), expected)) << order;
    EXPECT_TRUE(testing::angles_in_range({out.frames[0].begin(), out.frames[0].end()})) << order;
  }
}

TEST(bvh_retarget, scales_the_hips_to_the_stream_height_and_holds_unmatched_bones) {
  const RetargetedClip out = retarget(parse_ok(fixture("Zrotation Xrotation Yrotation", "0 0 0")));
  EXPECT_FALSE(out.turned);
  EXPECT_EQ(out.matched_bones, 3);
  EXPECT_NEAR(out.scale, 87.879 / 40.0, 1e-9);
  // First frame: the T-pose place; second frame: moved by (2, 4, -4) file units.
  EXPECT_NEAR(out.frames[0][1], 87.879, 1e-4);
  EXPECT_NEAR(out.frames[1][0], 2.0 * out.scale, 1e-4);
  EXPECT_NEAR(out.frames[1][1], 87.879 + 4.0 * out.scale, 1e-4);
  EXPECT_NEAR(out.frames[1][2], 0.247 - 4.0 * out.scale, 1e-4);
  for (std::size_t i = 6; i < tables::kBodyValueCount; ++i)
    EXPECT_NEAR(out.frames[1][i], tables::t_pose_data[i], 1e-4) << i;
}

// A joint between two matched ones adds its rotation to the next matched bone.
TEST(bvh_retarget, folds_unmatched_joints_into_the_next_bone) {
  const std::string text =
      "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n CHANNELS 3 Xposition Yposition Zposition\n"
      " JOINT LowerBackExtra\n {\n  OFFSET 0 5 0\n  CHANNELS 1 Yrotation\n"
      "  JOINT Spine\n  {\n   OFFSET 0 5 0\n   CHANNELS 1 Yrotation\n"
      "   End Site\n   {\n    OFFSET 0 5 0\n   }\n  }\n }\n}\n"
      "MOTION\nFrames: 1\nFrame Time: 0.1\n0 90 0 15 20\n";
  const RetargetedClip out = retarget(parse_ok(text));
  EXPECT_NEAR(out.frames[0][6 * bone("spine") + 4], 35.0, 1e-3);
}

// A file with its left side on +x faces the other way: half a turn about y
// keeps yaw and flips pitch, roll and the horizontal travel.
TEST(bvh_retarget, turns_a_file_that_faces_the_other_way) {
  const RetargetedClip out =
      retarget(parse_ok(fixture("Zrotation Xrotation Yrotation", "10 20 0", 9.0)));
  EXPECT_TRUE(out.turned);
  const double* spine = out.frames[0].data() + 6 * bone("spine");
  EXPECT_TRUE(same_rotation(quaternion_of({spine[3], spine[4], spine[5]}),
                            about('Z', -10.0f) * about('X', -20.0f)));
  EXPECT_NEAR(out.frames[1][0], -2.0 * out.scale, 1e-4);
  EXPECT_NEAR(out.frames[1][2], 0.247 + 4.0 * out.scale, 1e-4);
}

TEST(bone_aliases, match_common_skeletons) {
  const auto clip_with = [](std::vector<std::string> names) {
    BvhClip clip;
    for (std::size_t i = 0; i < names.size(); ++i)
      clip.joints.push_back({names[i], static_cast<int>(i) - 1, {}, {}, 0});
    return clip;
  };
  const struct {
    std::vector<std::string> joints;
    const char* bone;
    const char* joint;  // nullptr: held at rest
  } rows[] = {
      {{"Hips", "LeftShoulder", "LeftArm"}, "leftshoulder", "LeftShoulder"},  // CMU
      {{"Hips", "LeftShoulder", "LeftArm"}, "leftarm", "LeftArm"},
      {{"Hips", "LeftCollar", "LeftShoulder"}, "leftshoulder", "LeftCollar"},  // collar style
      {{"Hips", "LeftCollar", "LeftShoulder"}, "leftarm", "LeftShoulder"},
      {{"Hips", "RightHip", "RightKnee", "RightAnkle"}, "rightleg", "RightKnee"},
      {{"mixamorig:Hips", "mixamorig:RightForeArm"}, "rightforearm", "mixamorig:RightForeArm"},
      {{"pelvis", "upperarm_l"}, "leftarm", "upperarm_l"},
      {{"Hips", "LThumb", "LFingers"}, "lefthandmiddle1", "LFingers"},
      {{"Hips", "LThumb"}, "righthandthumb1", nullptr},
      {{"Hips", "Chest"}, "spine2", "Chest"},
  };
  for (const auto& row : rows) {
    const BvhClip clip = clip_with(row.joints);
    const int j = match_bones(clip)[bone(row.bone)];
    if (!row.joint) {
      EXPECT_EQ(j, -1) << row.bone;
      continue;
    }
    ASSERT_GE(j, 0) << row.bone;
    EXPECT_EQ(clip.joints[static_cast<std::size_t>(j)].name, row.joint) << row.bone;
  }
}

TEST(bvh_retarget, plays_a_cmu_capture) {
  QFile file("/usr/share/assimp/models/BVH/01_01.bvh");
  if (!file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "assimp-testmodels is not installed";
  const BvhClip clip = parse_ok(file.readAll().toStdString());
  EXPECT_EQ(clip.frame_count, 2752u);
  EXPECT_NEAR(clip.frame_time, 0.0083333, 1e-9);
  const RetargetedClip out = retarget(clip);
  EXPECT_TRUE(out.turned);
  // hips, legs, spine to head, shoulders to hands, a thumb and a finger a side
  EXPECT_EQ(out.matched_bones, 23);
  ASSERT_EQ(out.frames.size(), clip.frame_count);
  EXPECT_NEAR(out.frames[0][1], 87.879, 1e-3);
  for (const BodyValues& frame : out.frames) {
    ASSERT_TRUE(testing::angles_in_range({frame.begin(), frame.end()}));
    ASSERT_TRUE(std::all_of(frame.begin(), frame.end(), [](double v) { return std::isfinite(v); }));
    ASSERT_GT(frame[1], 30.0);
    ASSERT_LT(frame[1], 150.0);
  }
}

}  // namespace
}  // namespace orvinta::sim
