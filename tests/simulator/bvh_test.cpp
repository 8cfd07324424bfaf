#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "frame_checks.h"
#include "simulator/bone_aliases.h"
#include "simulator/bvh_parser.h"
#include "simulator/bvh_retarget.h"
#include "simulator/match_listing.h"
#include "simulator/rotation.h"

namespace orvinta::sim {
namespace {

std::size_t bone(std::string_view name) {
  const std::size_t b = core::bone_index(name);
  if (b < core::kBoneCount) return b;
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

// Each refusal says where and what is wrong; motion rows must hold exactly
// the channels' count of finite numbers.
TEST(bvh_parser, reports_what_is_wrong_and_where) {
  const std::string good = fixture("Zrotation Xrotation Yrotation", "10 20 30");
  const std::string first_row = "1 40 2 0 0 0 10 20 30 0 0 0\n";
  const auto with_row = [&](const std::string& row) {
    std::string text = good;
    return text.replace(text.find(first_row), first_row.size(), row);
  };
  const struct {
    std::string text;
    const char* message;
    const char* where;  // the line named, or "" for a file-wide fault
  } rows[] = {
      {"", "the file is empty; choose a BVH capture", ""},
      {" \r\n\n", "the file is empty", ""},
      {std::string("\x89PNG\r\n\x1a\n\0\0", 10), "not a BVH file but binary data", ""},
      {"<html>", "expected 'HIERARCHY', found '<html>': this is not a BVH file", "line 1: "},
      {good.substr(0, good.find("End Site")),
       "the file ends inside its HIERARCHY section, in joint 'Spine' (line 10): it was cut short",
       ""},
      {good.substr(0, good.find("MOTION")), "the file ends inside its MOTION header", ""},
      {fixture("Zrotation Wrotation Yrotation", "1 2 3"), "unknown channel 'Wrotation'",
       "line 9: "},
      {good.substr(0, good.find("Frame Time")) + "Frame Time: 0.02\n",
       "motion ends before its first frame", "line 28: "},
      {good.substr(0, good.find("Frame Time")) + "Frame Time: 0\n",
       "the frame time must be seconds above 0", "line 27: "},
      {fixture("Zrotation Xrotation Yrotation", "1 2 x"),
       "value 9 of the motion row is 'x', not a number", "line 28: "},
      {with_row("1 40 2 0 0 0 10 20 30 0 0 0 7\n"),
       "the motion row holds 13 values, but the joints' channels need 12", "line 28: "},
      {with_row("1 40 2 0 0 0 10 20 30 0 0\n"),
       "the motion row holds 11 values, but the joints' channels need 12", "line 28: "},
      {with_row("1 40 2 0 nan 0 10 20 30 0 0 0\n"),
       "value 5 of the motion row is 'nan', not a finite number", "line 28: "},
      {with_row("1 40 2 0 0 0 10 20 30 0 0 -inf\n"), "value 12 of the motion row is '-inf'",
       "line 28: "},
  };
  for (const auto& row : rows) {
    auto parsed = parse_bvh(row.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << row.message;
    const std::string& message = std::get<std::string>(parsed);
    EXPECT_NE(message.find(row.message), std::string::npos) << message;
    EXPECT_EQ(message.rfind(row.where, 0), 0u) << message;
  }
}

// A capture cut short plays the frames it has; a file that is no BVH at all
// (a CSV renamed) is named by at most 80 characters of its first line.
TEST(bvh_parser, forgives_a_short_motion_and_quotes_little) {
  const std::string good = fixture("Zrotation Xrotation Yrotation", "10 20 30");
  // Cut inside its last row, and cut after it: the whole rows play.
  EXPECT_EQ(std::get<BvhClip>(parse_bvh(good.substr(0, good.rfind("3 44")))).frame_count, 1u);
  auto shortened = parse_bvh(good.substr(0, good.size() - 8));
  ASSERT_TRUE(std::holds_alternative<BvhClip>(shortened));
  const BvhClip& clip = std::get<BvhClip>(shortened);
  EXPECT_EQ(clip.frame_count, 1u);
  EXPECT_EQ(clip.motion.size(), clip.channel_count);
  EXPECT_NE(clip.warning.find("motion ends after 1 of 2 frames"), std::string::npos)
      << clip.warning;
  EXPECT_TRUE(parse_ok(good).warning.empty());

  std::string csv = "time";
  for (int i = 0; i < 150; ++i) csv += ",Bone" + std::to_string(i) + "_X";
  auto refused = parse_bvh(csv + "\n0,1,2\n");
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  const std::string& message = std::get<std::string>(refused);
  EXPECT_NE(message.find("'" + csv.substr(0, 80) + "...'"), std::string::npos) << message;
  EXPECT_LT(message.size(), 260u) << message;
}

// A skeleton the simulator plays: hips, the joints under test above them
// (`upper`, whose channels take `upper_values`), legs and arms without
// channels. The left side lies on `left_x`: +x for a file facing +z. Two
// frames; the second moves the hips by (2, 4, -4).
std::string playable(const std::string& upper, const std::string& upper_values,
                     double left_x = 9.0) {
  std::string limbs;
  for (const double side : {1.0, -1.0}) {
    const std::string name = side > 0 ? "Left" : "Right";
    const std::string x = std::to_string(left_x * side);
    const std::string reach = std::to_string(left_x * side * 2.5);
    limbs += " JOINT " + name + "UpLeg\n {\n  OFFSET " + x + " -2 0\n  CHANNELS 0\n  JOINT " +
             name + "Leg\n  {\n   OFFSET 0 -40 0\n   CHANNELS 0\n   JOINT " + name +
             "Foot\n   {\n    OFFSET 0 -40 0\n    CHANNELS 0\n    End Site\n    {\n     OFFSET 0 "
             "-4 10\n    }\n   }\n  }\n }\n";
    limbs += " JOINT " + name + "Arm\n {\n  OFFSET " + x + " 30 0\n  CHANNELS 0\n  JOINT " + name +
             "ForeArm\n  {\n   OFFSET " + reach +
             " 0 0\n   CHANNELS 0\n   End Site\n   {\n    OFFSET " + reach +
             " 0 0\n   }\n  }\n }\n";
  }
  return "HIERARCHY\nROOT Hips\n{\n OFFSET 0 0 0\n"
         " CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n" +
         upper + limbs + "}\nMOTION\nFrames: 2\nFrame Time: 0.02\n1 84 2 0 0 0 " + upper_values +
         "\n3 88 -2 0 0 0 " + upper_values + "\n";
}

std::string spine_with(const std::string& channels) {
  return " JOINT Spine\n {\n  OFFSET 0 10 0\n  CHANNELS 3 " + channels +
         "\n  End Site\n  {\n   OFFSET 0 5 0\n  }\n }\n";
}

// A rotation seen through a mirror of one axis: that axis' part stays, the others turn round.
QQuaternion mirrored(const QQuaternion& q, int axis) {
  QVector3D v = -q.vector();
  v[axis] = q.vector()[axis];
  return QQuaternion(q.scalar(), v);
}

// The file's channel order, whatever it is, becomes the frame's angle
// convention: the angles sent give back the joint's rotation, mirrored from the
// file's right-handed axes into the stream's left-handed ones (x -> -x).
TEST(bvh_retarget, converts_any_channel_order_to_the_frame_convention) {
  const char* orders[] = {"Zrotation Xrotation Yrotation", "Xrotation Yrotation Zrotation",
                          "Yrotation Zrotation Xrotation", "Zrotation Yrotation Xrotation"};
  const float values[] = {25.0f, -40.0f, 70.0f};
  for (const char* order : orders) {
    const BvhClip clip = parse_ok(playable(spine_with(order), "25 -40 70"));
    QQuaternion expected;
    for (int i = 0; i < 3; ++i) expected = expected * about(order[i * 10], values[i]);
    EXPECT_TRUE(same_rotation(joint_rotation(clip.joints[1], clip.frame(0)), expected)) << order;

    const RetargetedClip out = retarget(clip);
    ASSERT_EQ(out.frames.size(), 2u);
    const double* spine = out.frames[0].data() + 6 * bone("spine");
    EXPECT_TRUE(same_rotation(quaternion_of({spine[3], spine[4], spine[5]}), mirrored(expected, 0)))
        << order;
    EXPECT_TRUE(testing::angles_in_range({out.frames[0].begin(), out.frames[0].end()})) << order;
  }
}

TEST(bvh_retarget, scales_the_hips_by_leg_length_and_holds_unmatched_bones) {
  const BvhClip clip = parse_ok(playable(spine_with("Zrotation Xrotation Yrotation"), "0 0 0"));
  const RetargetedClip out = retarget(clip);
  EXPECT_EQ(axes_report(out), "up +y, facing +z (read from the rest pose)");
  EXPECT_TRUE(out.playable);
  EXPECT_EQ(out.matched_bones, 12);
  const auto length = [](std::size_t b) {
    const double* o = core::t_pose_data.data() + 6 * b;
    return std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
  };
  EXPECT_NEAR(out.scale, (length(bone("leftleg")) + length(bone("leftfoot"))) / 80.0, 1e-5);
  // The second frame moved by (2, 4, -4) file units; x crosses the mirror.
  EXPECT_NEAR(out.frames[1][0] - out.frames[0][0], -2.0 * out.scale, 1e-4);
  EXPECT_NEAR(out.frames[1][1] - out.frames[0][1], 4.0 * out.scale, 1e-4);
  EXPECT_NEAR(out.frames[1][2] - out.frames[0][2], -4.0 * out.scale, 1e-4);
  const auto match = match_bones(clip);
  for (std::size_t b = 1; b < core::kBoneCount; ++b) {
    if (match[b] >= 0) continue;
    for (std::size_t i = 6 * b; i < 6 * b + 6; ++i)
      EXPECT_NEAR(out.frames[1][i], core::t_pose_data[i], 1e-4) << core::bone_records[b].name;
  }
}

// A joint between two matched ones adds its rotation to the next matched bone.
TEST(bvh_retarget, folds_unmatched_joints_into_the_next_bone) {
  const std::string upper =
      " JOINT LowerBackExtra\n {\n  OFFSET 0 5 0\n  CHANNELS 1 Yrotation\n"
      "  JOINT Spine\n  {\n   OFFSET 0 5 0\n   CHANNELS 1 Yrotation\n"
      "   End Site\n   {\n    OFFSET 0 5 0\n   }\n  }\n }\n";
  const RetargetedClip out = retarget(parse_ok(playable(upper, "15 20")));
  EXPECT_NEAR(out.frames[0][6 * bone("spine") + 4], -35.0, 1e-3);  // yaw turns round in the mirror
}

// A neck joint the stream lacks (CMU's Neck1) bends the neck: its turn must
// reach the stream's neck, so the head stays where the file puts it.
TEST(bvh_retarget, joint_without_counterpart_keeps_the_segment_direction) {
  const std::string upper =
      " JOINT Neck\n {\n  OFFSET 0 40 0\n  CHANNELS 0\n"
      "  JOINT NeckExtra\n  {\n   OFFSET 0 5 0\n   CHANNELS 1 Xrotation\n"
      "   JOINT Head\n   {\n    OFFSET 0 5 0\n    CHANNELS 0\n"
      "    End Site\n    {\n     OFFSET 0 10 0\n    }\n   }\n  }\n }\n";
  const RetargetedClip out = retarget(parse_ok(playable(upper, "60")));
  // In the file the neck runs up 5, then 5 tipped 60 degrees about x: toward +z.
  const float tip = 60.0f * 3.14159265f / 180.0f;
  const QVector3D file_direction =
      QVector3D(0, 5 + 5 * std::cos(tip), 5 * std::sin(tip)).normalized();
  QQuaternion world;
  for (std::size_t b = bone("neck");; b = bone(core::bone_records[b].parent)) {
    const double* block = out.frames[0].data() + 6 * b;
    world = quaternion_of({block[3], block[4], block[5]}) * world;
    if (b == 0) break;
  }
  const QVector3D stream_direction = world.rotatedVector(QVector3D(0, 1, 0));
  // x mirrors, y and z stay: the direction is the same vector in both frames here.
  EXPECT_GT(QVector3D::dotProduct(stream_direction.normalized(), file_direction), 0.9999f)
      << stream_direction.x() << " " << stream_direction.y() << " " << stream_direction.z();
}

// A file with its left side on -x faces -z: mirrored and then turned half
// round about y, which together mirror z: roll stays, pitch and yaw turn round,
// and the travel along z changes sign.
TEST(bvh_retarget, turns_a_file_that_faces_the_other_way) {
  const RetargetedClip out =
      retarget(parse_ok(playable(spine_with("Zrotation Xrotation Yrotation"), "10 20 0", -9.0)));
  EXPECT_EQ(axes_report(out),
            "up +y, facing -z (read from the rest pose): turned to y up, facing +z");
  const double* spine = out.frames[0].data() + 6 * bone("spine");
  EXPECT_TRUE(same_rotation(quaternion_of({spine[3], spine[4], spine[5]}),
                            about('Z', 10.0f) * about('X', -20.0f)));
  EXPECT_NEAR(out.frames[1][0] - out.frames[0][0], 2.0 * out.scale, 1e-4);
  EXPECT_NEAR(out.frames[1][2] - out.frames[0][2], 4.0 * out.scale, 1e-4);
}

// Without hips or a limb nothing recognisable plays: the file is refused and
// the report names what is missing.
TEST(bvh_retarget, reports_matches_and_refuses_a_skeleton_without_limbs) {
  const RetargetedClip good =
      retarget(parse_ok(playable(spine_with("Zrotation Xrotation Yrotation"), "0 0 0")));
  EXPECT_EQ(
      match_report(good),
      "matched 12 of 59 bones; not found: neck head leftshoulder lefthand rightshoulder righthand");
  std::string renamed = playable(spine_with("Zrotation Xrotation Yrotation"), "0 0 0");
  for (const char* from : {"LeftUpLeg", "RightUpLeg"})
    renamed.replace(renamed.find(from), std::string(from).size(), std::string("Thing") + from[0]);
  const RetargetedClip bad = retarget(parse_ok(renamed));
  EXPECT_FALSE(bad.playable);
  EXPECT_TRUE(bad.frames.empty());
  EXPECT_NE(match_report(bad).find("leftupleg"), std::string::npos) << match_report(bad);
  EXPECT_NE(match_report(bad).find("rightupleg"), std::string::npos) << match_report(bad);
}

// On request the match is written out joint by joint, with the bones left at
// rest and the matched bones that sit on the joint of the bone above them.
TEST(match_listing, shows_each_joint_the_resting_bones_and_zero_lengths) {
  const std::string upper =
      " JOINT Spine\n {\n  OFFSET 0 10 0\n  CHANNELS 0\n"
      "  JOINT Chest\n  {\n   OFFSET 0 0 0\n   CHANNELS 0\n"
      "   JOINT Extra\n   {\n    OFFSET 0 5 0\n    CHANNELS 0\n"
      "    End Site\n    {\n     OFFSET 0 5 0\n    }\n   }\n  }\n }\n";
  const BvhClip clip = parse_ok(playable(upper, ""));
  const std::string text = match_listing(clip, retarget(clip).match);
  for (const char* line :
       {"joints and the bones they drive:\n  Hips -> hips\n    Spine -> spine\n"
        "      Chest -> spine2\n        Extra -> no bone\n    LeftUpLeg -> leftupleg\n",
        "\nbones left at rest: spine1 spine3 neck head rightshoulder righthand\n",
        "\nwarning: spine2 (Chest) has zero length in the file: it sits on Spine (spine)"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
  EXPECT_EQ(text.find("warning: spine ("), std::string::npos) << text;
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
  // right-handed, facing +z: the mirror alone
  EXPECT_EQ(axes_report(out), "up +y, facing +z (read from the rest pose)");
  // hips, legs, spine to head, shoulders to hands, a thumb and a finger a side
  EXPECT_EQ(out.matched_bones, 23);
  EXPECT_TRUE(out.unmatched_main.empty()) << match_report(out);
  ASSERT_EQ(out.frames.size(), clip.frame_count);
  for (const BodyValues& frame : out.frames) {
    ASSERT_TRUE(testing::angles_in_range({frame.begin(), frame.end()}));
    ASSERT_TRUE(std::all_of(frame.begin(), frame.end(), [](double v) { return std::isfinite(v); }));
    ASSERT_GT(frame[1], 30.0);
    ASSERT_LT(frame[1], 150.0);
  }
}

}  // namespace
}  // namespace orvinta::sim
