// The batch rotation maths against QQuaternion itself: a body frame smoothed by
// apply_body_values must send what Qt's fromEulerAngles, slerp and
// toEulerAngles give, bone by bone, from the same stored rotations.
#include <gtest/gtest.h>

#include <QQuaternion>
#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "core/body_frame.h"
#include "core/skeleton_tables.h"

namespace orvinta::core {
namespace {

using core::kBlockSize;
using core::kBoneCount;

constexpr double kDegrees = 180.0 / 3.14159265358979323846;
constexpr double kTolerance = 1e-4;      // degrees
constexpr double kPoleRegion = 89.9;     // beyond, only the rotation is comparable
constexpr double kFloatAngleCap = 1e30;  // far beyond any batch range, still a float

struct Angles {
  double pitch, yaw, roll;
};

// What the device got from Qt's own functions for every bone.
std::vector<Angles> qt_reference(const std::vector<double>& frame, std::vector<QQuaternion>& stored,
                                 float s) {
  std::vector<Angles> out;
  for (std::size_t bone = 0; bone < kBoneCount; ++bone) {
    const double* a = frame.data() + bone * kBlockSize + 3;
    auto target = QQuaternion::fromEulerAngles(float(a[0]), float(a[1]), float(a[2]));
    stored[bone] = QQuaternion::slerp(stored[bone], target, s);
    const QVector3D e = stored[bone].toEulerAngles();
    out.push_back({e.x(), e.y(), e.z()});
  }
  return out;
}

double angle_difference(double a, double b) {
  return std::fabs(std::remainder(a - b, 360.0));
}

// The angle in degrees of the rotation between two sets of Euler angles,
// worked out in double so the comparison adds no error of its own.
double rotation_difference(const Angles& a, const Angles& b) {
  auto quaternion = [](const Angles& e) {
    const double p = e.pitch / kDegrees / 2, y = e.yaw / kDegrees / 2, r = e.roll / kDegrees / 2;
    const double c1 = std::cos(y), s1 = std::sin(y), c2 = std::cos(r), s2 = std::sin(r),
                 c3 = std::cos(p), s3 = std::sin(p);
    return std::array<double, 4>{c1 * c2 * c3 + s1 * s2 * s3, c1 * c2 * s3 + s1 * s2 * c3,
                                 s1 * c2 * c3 - c1 * s2 * s3, c1 * s2 * c3 - s1 * c2 * s3};
  };
  const auto qa = quaternion(a), qb = quaternion(b);
  double dot = 0;
  for (int k = 0; k < 4; ++k) dot += qa[k] * qb[k];
  return 2 * std::acos(std::min(1.0, std::fabs(dot))) * kDegrees;
}

// Applies the frame through the bridge's core and through Qt, from the same
// stored rotations, and compares every bone.
void expect_same_as_qt(std::vector<double> frame, BodyState& state, double s) {
  auto reference_state = state.quaternions;
  const auto reference = qt_reference(frame, reference_state, float(s));
  ASSERT_EQ(apply_body_values(frame, true, s, state), BodyResult::Send);
  for (std::size_t bone = 0; bone < kBoneCount; ++bone) {
    const double* a = frame.data() + bone * kBlockSize + 3;
    const Angles sent{a[0], a[1], a[2]}, qt = reference[bone];
    if (std::fabs(qt.pitch) < kPoleRegion) {
      EXPECT_LE(angle_difference(sent.pitch, qt.pitch), kTolerance)
          << "bone " << bone << " pitch " << qt.pitch;
      EXPECT_LE(angle_difference(sent.yaw, qt.yaw), kTolerance)
          << "bone " << bone << " pitch " << qt.pitch;
      EXPECT_LE(angle_difference(sent.roll, qt.roll), kTolerance)
          << "bone " << bone << " pitch " << qt.pitch;
    } else {
      EXPECT_LE(rotation_difference(sent, qt), kTolerance)
          << "bone " << bone << " pitch " << qt.pitch;
    }
  }
  // The next frame starts from what this one stored: keep both in step.
  state.quaternions = reference_state;
}

std::vector<double> frame_of(const std::vector<Angles>& bones) {
  std::vector<double> v(core::t_pose_data.begin(), core::t_pose_data.end());
  for (std::size_t bone = 0; bone < kBoneCount; ++bone) {
    const Angles& e = bones[bone % bones.size()];
    v[bone * kBlockSize + 3] = e.pitch;
    v[bone * kBlockSize + 4] = e.yaw;
    v[bone * kBlockSize + 5] = e.roll;
  }
  return v;
}

class rotation_batch : public testing::TestWithParam<double> {
 protected:
  BodyState state{0, 0, 0, std::vector<QQuaternion>(kStoredRotations)};
};

TEST_P(rotation_batch, random_angles_match_qt) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> turn(-400, 400), pole(-90.5, 90.5);
  for (int frame = 0; frame < 1000; ++frame) {
    std::vector<Angles> bones;
    for (std::size_t bone = 0; bone < kBoneCount; ++bone)
      bones.push_back({frame % 3 ? turn(random) : pole(random), turn(random), turn(random)});
    expect_same_as_qt(frame_of(bones), state, GetParam());
  }
}

TEST_P(rotation_batch, edge_angles_match_qt) {
  const std::vector<Angles> edges = {
      {90, 0, 0},
      {-90, 0, 0},
      {90, 37, -12},
      {-90, -150, 80},
      {89.95, 10, 20},
      {-89.95, 170, -170},
      {89.9, 0, 0},
      {0, 180, 0},
      {0, -180, 0},
      {0, 0, 180},
      {0, 0, -180},
      {180, 180, 180},
      {-180, -180, -180},
      {0, 190, 0},
      {0, 360, 0},
      {30, 720, -45},
      {0, 0, 0},
      {1e-30, -1e-30, 0},
      {45, 1e7, 0},
      {kFloatAngleCap, 0, 3},
      {-0.0, -0.0, -0.0},
      {90, 180, 180},
      {270, 0, 0},
      {-270, 90, 0},
      {60, 180, -90},
      {88, 45, 45},
      {-88.5, -45, 135},
      {10, 179.999, -179.999},
      {3e5, -9.9e5, 7.7e5},
  };
  for (std::size_t shift = 0; shift < edges.size(); ++shift) {
    std::vector<Angles> rotated(edges.begin() + static_cast<long>(shift), edges.end());
    rotated.insert(rotated.end(), edges.begin(), edges.begin() + static_cast<long>(shift));
    expect_same_as_qt(frame_of(rotated), state, GetParam());
  }
}

// At s = 0 the stored rotations are sent as they are: ones whose length is
// off 1 (some lanes only, or none) must come out as Qt's toEulerAngles
// gives them, which divides by the length only where it is visibly off.
TEST(rotation_batch, stored_rotations_off_unit_length_match_qt) {
  for (float scale : {1.0f, 1.00001f, 1.5f, 0.25f}) {
    BodyState state{0, 0, 0, std::vector<QQuaternion>(kStoredRotations)};
    for (std::size_t bone = 0; bone < kBoneCount; ++bone) {
      QQuaternion q = QQuaternion::fromEulerAngles(float(bone), 20.0f - bone, 3.0f * bone);
      state.quaternions[bone] = bone % 3 == 0 ? q * scale : q;
    }
    expect_same_as_qt(frame_of({{10, 20, 30}}), state, 0.0);
  }
}

INSTANTIATE_TEST_SUITE_P(body_frame, rotation_batch, testing::Values(1.0, 0.6, 0.3, 0.05, 0.0));

}  // namespace
}  // namespace orvinta::core
