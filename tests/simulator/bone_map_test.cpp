/*
 * Checks how a text of "joint = bone" lines becomes a list of entries, and how those entries find
 * their joints in a parsed capture. Both steps return either their result or a message, so the
 * tests look at which one is held before reading it. The line number kept in an entry links the
 * two steps: a joint missing from the capture is reported by its line in the map.
 */
#include "simulator/bone_map.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "core/skeleton_tables.h"
#include "simulator/bvh_parser.h"

namespace orvinta::sim {
namespace {

TEST(bone_map, reads_joint_and_bone_per_line) {
  const auto map = read_bone_map(
      "# a rig of my own\n\nBip01 Pelvis = hips\r\n  Bip01 L Thigh=leftupleg  # the thigh\n");
  ASSERT_TRUE(std::holds_alternative<BoneMap>(map)) << std::get<std::string>(map);
  const BoneMap& entries = std::get<BoneMap>(map);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].joint, "Bip01 Pelvis");
  EXPECT_EQ(entries[0].bone, core::bone_index("hips"));
  EXPECT_EQ(entries[1].joint, "Bip01 L Thigh");
  EXPECT_EQ(entries[1].bone, core::bone_index("leftupleg"));
  EXPECT_EQ(entries[1].line, 4u);
}

TEST(bone_map, says_which_line_is_wrong) {
  const struct {
    const char* text;
    const char* message;
  } rows[] = {
      {"hips\n", "line 1: expected 'joint = bone', found 'hips'"},
      {"Pelvis = hips\nThigh = lefthigh\n", "line 2: 'lefthigh' is not one of the stream's bones"},
      {"Pelvis = hips\n = spine\n", "line 2: no joint name before '='"},
      {"Pelvis = hips\nRoot = hips\n", "line 2: bone 'hips' is mapped already on line 1"},
  };
  for (const auto& row : rows) {
    const auto map = read_bone_map(row.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(map)) << row.message;
    // Finding the message at position 0 makes it a required beginning; more text may follow.
    EXPECT_EQ(std::get<std::string>(map).rfind(row.message, 0), 0u) << std::get<std::string>(map);
  }
}

TEST(bone_map, finds_the_joints_in_the_capture) {
  const auto clip = std::get<BvhClip>(
      parse_bvh("HIERARCHY\nROOT Bip01 Pelvis\n{\n OFFSET 0 0 0\n CHANNELS 1 Yposition\n"
                " End Site\n {\n  OFFSET 0 1 0\n }\n}\nMOTION\nFrames: 1\nFrame Time: 0.1\n0\n"));
  // Matches "Bip01 Pelvis" despite the lower case and the underscore.
  const auto found = joints_of(std::get<BoneMap>(read_bone_map("bip01_pelvis = hips")), clip);
  ASSERT_TRUE(std::holds_alternative<std::vector<int>>(found));
  EXPECT_EQ(std::get<std::vector<int>>(found), std::vector<int>{0});
  const auto missing = joints_of(std::get<BoneMap>(read_bone_map("\nPelvis = hips")), clip);
  ASSERT_TRUE(std::holds_alternative<std::string>(missing));
  EXPECT_EQ(std::get<std::string>(missing), "line 2: the capture has no joint 'Pelvis'");
}

}  // namespace
}  // namespace orvinta::sim
