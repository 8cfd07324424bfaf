// Debian's CMU captures made troublesome at test time: the same performance
// in a file with other axes, or with parts of its skeleton missing.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "capture_variants.h"
#include "simulator/bvh_parser.h"
#include "simulator/bvh_retarget.h"
#include "simulator/rotation.h"

namespace orvinta::sim::variant_tests {
namespace {

std::size_t bone(std::string_view name) {
  return core::bone_index(name);
}

BvhClip parse_ok(const std::string& text) {
  auto parsed = parse_bvh(text);
  if (auto* error = std::get_if<std::string>(&parsed)) ADD_FAILURE() << *error;
  return std::get<BvhClip>(parsed);
}

// The stream skeleton's joints in the world, cm, from one body frame.
std::vector<QVector3D> stream_joints(const BodyValues& body) {
  std::vector<QVector3D> at(core::kBoneCount);
  std::vector<QQuaternion> world(core::kBoneCount);
  for (std::size_t b = 0; b < core::kBoneCount; ++b) {
    const double* block = body.data() + 6 * b;
    const QVector3D offset(block[0], block[1], block[2]);
    const QQuaternion local = quaternion_of({block[3], block[4], block[5]});
    const std::size_t p = core::bone_index(core::bone_records[b].parent);
    at[b] = p < b ? at[p] + world[p].rotatedVector(offset) : offset;
    world[b] = p < b ? world[p] * local : local;
  }
  return at;
}

// Largest distance between the joints of two plays of a capture.
double farthest_apart(const RetargetedClip& a, const RetargetedClip& b) {
  double farthest = 0;
  for (std::size_t f = 0; f < a.frames.size() && f < b.frames.size(); ++f) {
    const auto ja = stream_joints(a.frames[f]), jb = stream_joints(b.frames[f]);
    for (std::size_t j = 0; j < ja.size(); ++j)
      farthest = std::max(farthest, static_cast<double>((ja[j] - jb[j]).length()));
  }
  return farthest;
}

// 01_01 written with other axes (Z up as many tools write it, upside down,
// lying on its side) plays as the original once its up axis is read from the
// rest pose; an up axis given by the options is taken as it stands.
TEST(bvh_retarget, stands_a_capture_with_any_up_axis_upright) {
  const std::string text = testing::cmu_capture("01_01.bvh");
  if (text.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  const BvhClip original = parse_ok(text);
  const RetargetedClip played = retarget(original);
  const struct {
    standin::AxisMap rotation;  // applied to the original
    const char* report;
  } rows[] = {
      {{{0, 2, 1}, {1, -1, 1}}, "up +z, facing -y (read from the rest pose): turned to y up"},
      {{{0, 2, 1}, {1, 1, -1}}, "up -z, facing +y (read from the rest pose): turned to y up"},
      {{{0, 1, 2}, {-1, -1, 1}}, "up -y, facing +z (read from the rest pose): turned to y up"},
      {{{1, 0, 2}, {-1, 1, 1}}, "up -x, facing +z (read from the rest pose): turned to y up"},
  };
  for (const auto& row : rows) {
    const BvhClip turned =
        parse_ok(testing::bvh_text(testing::turned_clip(original, row.rotation)));
    const RetargetedClip out = retarget(turned);
    EXPECT_NE(axes_report(out).find(row.report), std::string::npos) << axes_report(out);
    ASSERT_EQ(out.frames.size(), played.frames.size());
    const double apart = farthest_apart(out, played);
    std::cout << row.report << ": joints at most " << apart << " cm from the original's\n";
    EXPECT_LT(apart, 0.1) << row.report;
  }
  const BvhClip z_up =
      parse_ok(testing::bvh_text(testing::turned_clip(original, {{0, 2, 1}, {1, -1, 1}})));
  const auto up_along = [](int axis) {
    RetargetOptions options;
    options.up = standin::SignedAxis{axis, 1};
    return options;
  };
  EXPECT_LT(farthest_apart(retarget(z_up, up_along(2)), played), 0.1);
  const RetargetedClip as_told = retarget(z_up, up_along(1));
  EXPECT_EQ(axes_report(as_told), "up +y, facing +z (up as --up-axis says)");
  EXPECT_GT(farthest_apart(as_told, played), 50.0);  // lying down, as the user said
}

// Degrees between two bones' local rotations.
double degrees_apart(const BodyValues& a, const BodyValues& b, std::size_t bone) {
  const double *x = a.data() + 6 * bone, *y = b.data() + 6 * bone;
  const float dot = std::abs(QQuaternion::dotProduct(quaternion_of({x[3], x[4], x[5]}),
                                                     quaternion_of({y[3], y[4], y[5]})));
  return 2.0 * std::acos(std::min(dot, 1.0f)) * 180.0 / 3.14159265358979;
}

// A hand whose only child is a thumb (01_01 without its finger joints) turns
// as its wrist does and points on from the forearm at rest, as the same
// capture does with still, straight fingers that no stream bone takes (the
// hand then aims at their End Site); never along the thumb.
TEST(bvh_retarget, aims_a_hand_at_its_fingers_and_never_along_the_thumb) {
  const std::string text = testing::cmu_capture("01_01.bvh");
  if (text.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  const BvhClip original = parse_ok(text);
  const RetargetedClip thumb_only =
      retarget(testing::without_joints(original, {"LeftFingerBase", "RightFingerBase"}));
  BvhClip straight = testing::with_still_joints(
      original, {"LeftFingerBase", "RightFingerBase", "LFingers", "RFingers"});
  for (BvhJoint& joint : straight.joints)
    if (joint.name.find("Finger") != std::string::npos) joint.name += "Chain";
  const RetargetedClip still_fingers = retarget(straight);
  ASSERT_EQ(thumb_only.frames.size(), still_fingers.frames.size());
  for (const char* hand : {"lefthand", "righthand"}) {
    double worst = 0;
    for (std::size_t f = 0; f < thumb_only.frames.size(); ++f)
      worst =
          std::max(worst, degrees_apart(thumb_only.frames[f], still_fingers.frames[f], bone(hand)));
    EXPECT_LT(worst, 0.1) << hand;
  }
  // The stream's fingers the file lacks keep their rest rotation.
  for (std::size_t f = 0; f < thumb_only.frames.size(); f += 100)
    EXPECT_LT(degrees_apart(thumb_only.frames[f], core::t_pose_data, bone("lefthandmiddle1")),
              1e-3);
}

}  // namespace
}  // namespace orvinta::sim::variant_tests
