// Body frames: hip smoothing in doubles, bone rotations by slerp in floats.
#include "core/body_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "core/skeleton_tables.h"
#include "sample_frames.h"

namespace orvinta::core {
namespace {

using core::kBodyValueCount;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Angles pass through float quaternions and back, so they return with small rounding errors and
// cannot be compared exactly.
constexpr float kAngleTolerance = 1e-3f;

std::vector<double> t_pose() {
  return {core::t_pose_data.begin(), core::t_pose_data.end()};
}

// Each bone's block holds three position values and then three angles. With blocks of six, bone 7
// and axis 1 give 7 * 6 + 3 + 1 = 46.
double& angle(std::vector<double>& v, std::size_t bone, std::size_t axis) {
  return v[bone * core::kBlockSize + 3 + axis];
}

// An avatar was chosen: 60 identity rotations, hips where module load left them.
struct body_frame : testing::Test {
  BodyState state{0, 0, 0, std::vector<QQuaternion>(kStoredRotations)};
};

TEST_F(body_frame, wrong_shape_is_ignored) {
  state.hip_x = 4;
  // One value too few and one too many, so the check must be for the exact count and not for a
  // minimum. Neither the frame nor the state may change.
  for (std::size_t size : {kBodyValueCount - 1, kBodyValueCount + 1}) {
    std::vector<double> values(size, 1.0), before = values;
    EXPECT_EQ(apply_body_values(values, true, 1.0, state), BodyResult::Ignored);
    EXPECT_EQ(values, before);
  }
  std::vector<double> none;
  EXPECT_EQ(apply_body_values(none, false, 1.0, state), BodyResult::Ignored);
  EXPECT_EQ(state.hip_x, 4);
  EXPECT_EQ(state.quaternions, std::vector<QQuaternion>(kStoredRotations));
}

struct YawCase {
  double sensitivity, yaw_in, yaw_out;
};

class body_frame_yaw : public body_frame, public testing::WithParamInterface<YawCase> {};

// The stored rotation starts as identity, so the result is the given share of the shortest turn
// from 0. At 0.5, a yaw of 350 is a turn of -10 and comes out as -5, not 175. At 1.0, 190 comes
// out as -170, the same rotation written the other way.
TEST_P(body_frame_yaw, turns_the_short_way) {
  auto values = t_pose();
  angle(values, 7, 1) = GetParam().yaw_in;
  ASSERT_EQ(apply_body_values(values, true, GetParam().sensitivity, state), BodyResult::Send);
  EXPECT_NEAR(angle(values, 7, 1), GetParam().yaw_out, kAngleTolerance);
  EXPECT_NEAR(angle(values, 7, 0), 0.0, kAngleTolerance);
  EXPECT_NEAR(angle(values, 7, 2), 0.0, kAngleTolerance);
}

INSTANTIATE_TEST_SUITE_P(body_frame, body_frame_yaw,
                         testing::Values(YawCase{1.0, 30, 30}, YawCase{1.0, 190, -170},
                                         YawCase{0.5, 90, 45}, YawCase{0.5, 350, -5},
                                         YawCase{0.0, 120, 0}));

TEST_F(body_frame, sensitivity_one_sends_the_frame_rotations) {
  // The call rewrites its vector in place, so the untouched copy is what the result is compared
  // with.
  auto values = samples::body_values(3), sent = values;
  ASSERT_EQ(apply_body_values(sent, true, 1.0, state), BodyResult::Send);
  for (std::size_t i = 0; i < kBodyValueCount; ++i) {
    if (i % core::kBlockSize < 3) {
      EXPECT_EQ(sent[i], values[i]) << i;  // positions in double, hips included
    } else {
      EXPECT_NEAR(sent[i], values[i], 2e-3) << i;  // sample angles stay in range
    }
  }
}

// Half way from 10 to 20 is 15, and that smoothed value, not the raw one, is stored as the start
// for the next frame. The height starts from 0, hence half of 87.879.
TEST_F(body_frame, hip_smoothing_across_frames) {
  state.hip_x = 10;
  auto values = t_pose();
  values[0] = 20;
  ASSERT_EQ(apply_body_values(values, true, 0.5, state), BodyResult::Send);
  EXPECT_EQ(values[0], 15);
  EXPECT_EQ(state.hip_x, 15);
  EXPECT_DOUBLE_EQ(state.hip_y, 87.879 / 2);
}

// Only the first block's position is smoothed. With nothing taken from the new frame the hips and
// all angles stay at 0, while the other bones' positions pass through unchanged.
TEST_F(body_frame, sensitivity_zero_holds_hips_and_rotations_only) {
  auto values = samples::body_values(5), sent = values;
  ASSERT_EQ(apply_body_values(sent, true, 0.0, state), BodyResult::Send);
  for (std::size_t i = 0; i < kBodyValueCount; ++i) {
    bool position = i % core::kBlockSize < 3;
    if (i < 3)
      EXPECT_EQ(sent[i], 0.0);
    else if (position)
      EXPECT_EQ(sent[i], values[i]);
    else
      EXPECT_NEAR(sent[i], 0.0, kAngleTolerance);
  }
}

// A frame carries 59 bones but the state stores 60 rotations, so the last stays identity whatever
// arrives. The check of index 58 shows that the loop does reach the last real bone.
TEST_F(body_frame, sixtieth_rotation_is_never_touched) {
  for (int frame = 0; frame < 3; ++frame) {
    auto values = samples::body_values(frame);
    ASSERT_EQ(apply_body_values(values, true, 0.7, state), BodyResult::Send);
  }
  EXPECT_EQ(state.quaternions[59], QQuaternion());
  EXPECT_NE(state.quaternions[58], QQuaternion());
}

TEST_F(body_frame, largest_float_angle_is_still_a_number) {
  auto values = t_pose();
  angle(values, 3, 2) = std::numeric_limits<float>::max();
  EXPECT_EQ(apply_body_values(values, true, 1.0, state), BodyResult::Send);
  // The largest double still below the halfway point to the next float step. It exceeds the
  // largest float yet rounds down to it, whereas the halfway point itself would round to infinity.
  angle(values, 3, 2) =
      std::nextafter(static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103, 0.0);
  EXPECT_EQ(apply_body_values(values, true, 1.0, state),
            BodyResult::Send);  // rounds to the largest float
}

TEST(body_frame_without_avatar, no_avatar_yet_moves_only_the_hips) {
  // A default state holds no rotations, so the call fails at the bones. The hips were done before
  // that and keep their new values: a failure does not undo earlier steps.
  BodyState state;
  auto values = t_pose();
  EXPECT_EQ(apply_body_values(values, true, 1.0, state), BodyResult::Failed);
  EXPECT_EQ(state.hip_y, 87.879);
}

struct FailureCase {
  const char* name;
  std::size_t index;  // where the bad value goes
  double bad;
  int hip_axes_changed;      // of 3
  std::size_t bones_turned;  // leading bones whose rotation moved
};

// GoogleTest finds this by its name and argument type and prints the case's name instead of its
// raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class body_frame_failure : public body_frame, public testing::WithParamInterface<FailureCase> {};

TEST_P(body_frame_failure, stops_at_the_bad_value) {
  const auto& c = GetParam();
  auto values = samples::body_values(1);
  // Hips of 10, 20 and 30 let the check below work out each expected value as 10 * (axis + 1),
  // with 0 for an axis that was never reached.
  values[0] = 10;
  values[1] = 20;
  values[2] = 30;
  values[c.index] = c.bad;
  ASSERT_EQ(apply_body_values(values, true, 1.0, state), BodyResult::Failed);
  const double hips[] = {state.hip_x, state.hip_y, state.hip_z};
  for (int axis = 0; axis < 3; ++axis)
    EXPECT_EQ(hips[axis], axis < c.hip_axes_changed ? 10.0 * (axis + 1) : 0.0) << axis;
  for (std::size_t bone = 0; bone < 59; ++bone)
    EXPECT_EQ(state.quaternions[bone] != QQuaternion(), bone < c.bones_turned) << bone;
}

// The index decides how far the work gets. 5 * 6 + 4 is an angle of bone 5, so bones 0 to 4 have
// turned and bone 5 has not. 1e39 is a valid double but beyond the float range. A bad position in
// bone 30 is noticed only after all 59 bones have turned.
INSTANTIATE_TEST_SUITE_P(
    body_frame, body_frame_failure,
    testing::Values(FailureCase{"hip_y_not_a_number", 1, kNaN, 1, 0},
                    FailureCase{"angle_not_a_number", 5 * 6 + 4, kNaN, 3, 5},
                    FailureCase{"angle_too_big_for_a_float", 12 * 6 + 3, 1e39, 3, 12},
                    FailureCase{"passed_through_position_not_a_number", 30 * 6 + 1, kNaN, 3, 59}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvinta::core
