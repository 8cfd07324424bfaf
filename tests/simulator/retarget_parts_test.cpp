// The parts of the retargeting that choose: which part of the body carries it
// on the floor, and which joint shows where a hand points.
#include <gtest/gtest.h>

#include <vector>

#include "simulator/chain_ends.h"
#include "simulator/floor_contacts.h"

namespace orvinta::sim {
namespace {

// Ten still frames on the floor, then the frame under test: groups 0 (the
// feet) and 1 (a hand), heights in cm.
std::vector<FrameContacts> after_standing(float file_feet, float file_hand, float stream_feet,
                                          float stream_hand) {
  std::vector<FrameContacts> frames(10, {{{0, 0, 0}, {0, 80, 0}}, {{0, 0, 0}, {0, 80, 0}}, {}});
  frames.push_back(
      {{{0, stream_feet, 0}, {0, stream_hand, 0}}, {{0, file_feet, 0}, {0, file_hand, 0}}, {}});
  return frames;
}

TEST(hip_lifts, stand_on_the_part_lowest_in_the_file_and_sink_no_part) {
  const struct {
    const char* what;
    float file_feet, file_hand, stream_feet, stream_hand;
    double lift;
  } rows[] = {
      {"standing: the feet as high as the file's", 1, 80, -3, 70, 4},
      {"on the hands: the hand as high as the file's", 120, 2, 100, -30, 32},
      {"the hand carries, the stream's feet would sink", 5, 0, -10, 2, 10},
      {"the file dips under its floor: on the floor", -2, 90, 4, 90, -4},
  };
  for (const auto& row : rows) {
    const std::vector<double> lifts = hip_lifts(
        after_standing(row.file_feet, row.file_hand, row.stream_feet, row.stream_hand), 1.0 / 30);
    ASSERT_EQ(lifts.size(), 11u);
    EXPECT_NEAR(lifts.back(), row.lift, 1e-4) << row.what;
  }
}

// Groups 0 (a foot, which bends), 1 (a knee, which lowers the body when it
// rests on the file's floor) and 2 (the head, fixed): a knee that rests on
// the file's floor but floats in the stream brings the body down to it, no
// further than keeps the head out of the floor; the foot is its leg's to lift.
TEST(hip_lifts, a_kneeling_knee_lowers_the_body_as_far_as_the_fixed_parts_allow) {
  const struct {
    const char* what;
    float file_knee, stream_knee, stream_head;
    double lift;
  } rows[] = {
      {"the knee floats 8 cm over the file's", 1, 9, 100, -8},
      {"the head would go under the floor first", 1, 9, 3, -3},
      {"the file's knee is off the floor", 10, 9, 100, 0},
  };
  std::vector<ContactGroup> groups(3);
  groups[0].bends = true;
  groups[1].lowers = true;
  for (const auto& row : rows) {
    const FrameContacts still{
        {{0, 0, 0}, {0, 40, 0}, {0, 100, 0}}, {{0, 0, 0}, {0, 40, 0}, {0, 100, 0}}, {}};
    std::vector<FrameContacts> frames(10, still);
    frames.push_back({{{0, 0, 0}, {0, row.stream_knee, 0}, {0, row.stream_head, 0}},
                      {{0, 0, 0}, {0, row.file_knee, 0}, {0, 100, 0}},
                      {}});
    const std::vector<double> lifts = hip_lifts(frames, 1.0 / 30, groups);
    EXPECT_NEAR(lifts.back(), row.lift, 1e-4) << row.what;
  }
}

// A hand, its wrist at joint 1 (offset 20 along x from the forearm at 0), and
// what sits below it.
struct JointRow {
  const char* name;
  int parent;
  float x, z;
};

BvhClip clip_of(const std::vector<JointRow>& rows, std::vector<QVector3D>& rest) {
  BvhClip clip;
  for (const JointRow& row : rows) {
    clip.joints.push_back({row.name, row.parent, {row.x, 0, row.z}, {}, 0});
    const QVector3D offset(row.x, 0, row.z);
    rest.push_back(row.parent < 0 ? offset : rest[static_cast<std::size_t>(row.parent)] + offset);
  }
  return clip;
}

TEST(hand_reach, is_the_nearest_joint_off_the_wrist_outside_the_thumbs) {
  const struct {
    const char* what;
    std::vector<JointRow> below;  // joints 2.. (the End Sites unnamed)
    int reach;
  } rows[] = {
      {"a finger base on the wrist, the finger below it",
       {{"RightFingerBase", 1, 0, 0}, {"RightHandIndex1", 2, 8, 0}, {"", 3, 7, 0}},
       3},
      {"a finger base on the wrist beside the finger",
       {{"RightFingerBase", 1, 0, 0}, {"", 2, 0, 0}, {"RightHandIndex1", 1, 8, 0}},
       4},
      {"the first of the fingers, however named", {{"Knuckles", 1, 8, 2}, {"Pinky", 1, 7, -3}}, 2},
      {"a thumb alone", {{"RThumb", 1, 0, 0}, {"", 2, 3, 3}}, -1},
      {"a thumb off the wrist and a finger", {{"RThumb", 1, 2, 2}, {"RFingers", 1, 8, 0}}, 3},
      {"every joint on the wrist", {{"RightFingerBase", 1, 0, 0}, {"", 2, 0, 0}}, -1},
  };
  for (const auto& row : rows) {
    std::vector<JointRow> joints = {{"RightForeArm", -1, 0, 0}, {"RightHand", 0, 20, 0}};
    joints.insert(joints.end(), row.below.begin(), row.below.end());
    std::vector<QVector3D> rest;
    const BvhClip clip = clip_of(joints, rest);
    EXPECT_EQ(hand_reach(clip, rest, 1), row.reach) << row.what;
  }
}

}  // namespace
}  // namespace orvinta::sim
