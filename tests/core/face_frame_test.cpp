// Face frames: smoothing into the running vector, part strengths, remap.
#include "core/face_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <ostream>
#include <vector>

#include "core/face_parts.h"
#include "core/face_weight_tables.h"

namespace orvinta::core {
namespace {

// Runs decoded values through apply_face_values and checks the two vectors it changes. A frame's
// weights, on a scale of 0 to 100, are first smoothed into face_weights on a scale of 0 to 1,
// where the part strengths also act. The chosen profile's mapping then copies them into
// device_weights. Because face_weights lasts from frame to frame, several tests apply two or more
// frames in a row and check what the first leaves for the next. The failure cases check how far a
// refused frame got.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// An index into core::profiles. The tests use 0 to 3 as valid, while -1 and 4 make the frame fail.
constexpr int kCc4Standard = 1;

// Sets both flags, so the values count as present and as a list, and a test using it fails or
// passes on the numbers alone.
FrameValues array_of(std::vector<double> numbers) {
  return {true, true, std::move(numbers)};
}

// A chosen "CC4 Standard" avatar with its 65 expressions, as avatar selection
// leaves it: both vectors all zeros.
struct face_frame : testing::Test {
  // In order: full sensitivity, strengths with the parts on, the profile, and the number of
  // expressions. The last must fit the two vectors, so tests that change it resize them as well.
  FaceSettings settings{1.0, kFacePartsOn, kCc4Standard, 65};
  std::vector<double> face_weights = std::vector<double>(65, 0.0);
  std::vector<double> device_weights = std::vector<double>(65, 0.0);

  // Reads the settings at the moment of the call, so a test changes them first. False means the
  // frame was refused.
  bool apply(const FrameValues& values) {
    return apply_face_values(values, settings, face_weights, device_weights);
  }
};

// The weight is on the frame's scale of 0 to 100, before and after on the vector's scale of 0 to
// 1.
struct SmoothingCase {
  double sensitivity, before, weight, after;
};

class face_frame_smoothing : public face_frame,
                             public testing::WithParamInterface<SmoothingCase> {};

// The result is before + sensitivity * (weight / 100 - before). With 0.5, 0.2 and 60 that is 0.2 +
// 0.5 * (0.6 - 0.2) = 0.4.
TEST_P(face_frame_smoothing, moves_the_fraction_of_the_way) {
  const auto& c = GetParam();
  settings.sensitivity = c.sensitivity;
  face_weights[0] = c.before;
  ASSERT_TRUE(apply(array_of({c.weight})));
  EXPECT_DOUBLE_EQ(face_weights[0], c.after);
}

// The ends matter most: at 1.0 the old value 0.9 leaves no trace, and at 0.0 the new weight has no
// effect.
INSTANTIATE_TEST_SUITE_P(face_frame, face_frame_smoothing,
                         testing::Values(SmoothingCase{1.0, 0.9, 35, 0.35},
                                         SmoothingCase{0.5, 0.2, 60, 0.4},
                                         SmoothingCase{0.35, 0.0, 100, 0.35},
                                         SmoothingCase{0.0, 0.25, 80, 0.25}));

// With no step towards the frame, the vector stays at the zeros that avatar selection left,
// however many frames come. The frames still succeed, so those zeros are what is sent.
TEST_F(face_frame, sensitivity_zero_sends_zeros_after_reset) {
  settings.sensitivity = 0.0;
  for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(apply(array_of(std::vector<double>(52, 70))));
  EXPECT_EQ(device_weights, std::vector<double>(65, 0.0));
}

// Ten values reach positions 0 to 9 only. Position 20 keeps its 0.5: a missing value means no
// change, not zero.
TEST_F(face_frame, short_frame_updates_only_its_positions) {
  face_weights[20] = 0.5;
  ASSERT_TRUE(apply(array_of(std::vector<double>(10, 30))));
  EXPECT_DOUBLE_EQ(face_weights[9], 0.3);
  EXPECT_DOUBLE_EQ(face_weights[10], 0.0);
  EXPECT_DOUBLE_EQ(face_weights[20], 0.5);
}

// Per part: with its strength at 0 its indices are 0 after the frame and all
// other indices keep the frame's weight.
class face_frame_part_strength : public face_frame, public testing::WithParamInterface<int> {};

TEST_P(face_frame_part_strength, zero_holds_only_that_part) {
  int part = GetParam();
  settings.strengths[part] = 0;
  ASSERT_TRUE(apply(array_of(std::vector<double>(52, 50))));
  // Full sensitivity turns 50 into 0.5 in one frame, and then the part's own indices are set to 0.
  // Only the first 52 positions are compared, as the frame has no values for the other 13.
  std::vector<double> expected(52, 0.5);
  for (int j : core::face_parts[part].weight_ids) expected[j] = 0.0;
  EXPECT_EQ(std::vector<double>(face_weights.begin(), face_weights.begin() + 52), expected);
}

// Range leaves out its end, so this runs from the first part to the last, and a part added to the
// table is covered without a change here.
INSTANTIATE_TEST_SUITE_P(face_frame, face_frame_part_strength,
                         testing::Range(0, static_cast<int>(core::kFacePartCount)));

// The strength acts on the stored value, so the zero is what the next frame starts from. Brow
// index 41 goes 0, then 0 + 0.5 * 0.8 = 0.4; index 0 goes 0.4, then 0.4 + 0.5 * (0.8 - 0.4) = 0.6.
TEST_F(face_frame, part_rises_again_from_zero) {
  settings.sensitivity = 0.5;
  constexpr std::size_t brow = core::face_part_id("brow");
  settings.strengths[brow] = 0;
  ASSERT_TRUE(apply(array_of(std::vector<double>(52, 80))));
  settings.strengths[brow] = 1;
  ASSERT_TRUE(apply(array_of(std::vector<double>(52, 80))));
  EXPECT_DOUBLE_EQ(face_weights[41], 0.4);  // from 0, not from the unscaled 0.4
  EXPECT_DOUBLE_EQ(face_weights[0], 0.6);
}

// Every profile: entry i gets the weight its mapping names, -1 gets 0 even
// when the vector's last element is not 0.
class face_frame_profile : public testing::TestWithParam<int> {};

TEST_P(face_frame_profile, remaps_every_expression) {
  auto mapping = core::profiles[GetParam()].mapping;
  long count = static_cast<long>(mapping.size());
  FaceSettings settings{1.0, kFacePartsOn, GetParam(), count};
  // The 9.0 is a value no weight here can give, so an entry the remap skipped would show.
  std::vector<double> face_weights(mapping.size(), 0.0), device_weights(mapping.size(), 9.0);
  std::vector<double> weights(52);
  // Each weight is different, so an entry that took its value from the wrong index is noticed. A
  // mapping to 16 must give 17 / 100 = 0.17.
  for (int k = 0; k < 52; ++k) weights[k] = k + 1;
  ASSERT_TRUE(apply_face_values(array_of(weights), settings, face_weights, device_weights));
  face_weights.back() = 0.77;  // must not leak into -1 entries on the next frame either
  ASSERT_TRUE(apply_face_values(array_of(weights), settings, face_weights, device_weights));
  for (std::size_t i = 0; i < mapping.size(); ++i) {
    double expected = mapping[i] == -1 ? 0.0 : (mapping[i] + 1) / 100.0;
    EXPECT_DOUBLE_EQ(device_weights[i], expected) << "entry " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(face_frame, face_frame_profile, testing::Values(0, 1, 2, 3));

// One weight may feed several expressions: entries 0 and 1 both name index 43, so its 64 must
// arrive twice as 0.64.
TEST_F(face_frame, cc4_standard_first_two_share_index43) {
  std::vector<double> weights(52, 0.0);
  weights[43] = 64;
  ASSERT_TRUE(apply(array_of(weights)));
  EXPECT_DOUBLE_EQ(device_weights[0], 0.64);
  EXPECT_DOUBLE_EQ(device_weights[1], 0.64);
}

// The mapping has 65 entries, so the remap ends there although the avatar has 70. The 5.0 marks
// what must stay unwritten.
TEST_F(face_frame, exp_count_above_mapping_leaves_the_rest) {
  settings.exp_count = 70;
  face_weights.assign(70, 0.0);
  device_weights.assign(70, 5.0);
  ASSERT_TRUE(apply(array_of(std::vector<double>(52, 10))));
  EXPECT_DOUBLE_EQ(device_weights[64], 0.1);  // the list's last entry, index 16
  for (std::size_t i = 65; i < 70; ++i) EXPECT_EQ(device_weights[i], 5.0);
}

// The other limit: the count of 52 ends the remap before the mapping does. Entry 51 is still
// inside and is written as 0, which differs from being left at 5.0.
TEST_F(face_frame, exp_count_below_mapping_stops_the_walk) {
  settings.exp_count = 52;
  face_weights.assign(52, 0.0);
  device_weights.assign(65, 5.0);  // longer than the avatar: what lies past 52 is not written
  ASSERT_TRUE(apply(array_of(std::vector<double>(52, 10))));
  EXPECT_DOUBLE_EQ(device_weights[51], 0.0);  // entry 51 is -1
  EXPECT_DOUBLE_EQ(device_weights[49], 0.1);
  for (std::size_t i = 52; i < 65; ++i) EXPECT_EQ(device_weights[i], 5.0);
}

// A face_weights of size 0 stands for no avatar chosen yet.
struct FailureCase {
  const char* name;
  FrameValues values;
  int profile;
  std::size_t exps_size;
  std::size_t positions_changed;  // leading positions of face_weights the frame reached
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class face_frame_failure : public testing::TestWithParam<FailureCase> {};

// A failed frame keeps what it changed before the failure, touches nothing
// after it and never reaches device_weights.
TEST_P(face_frame_failure, stops_where_the_frame_fails) {
  const auto& c = GetParam();
  FaceSettings settings{1.0, kFacePartsOn, c.profile, 65};
  std::vector<double> face_weights(c.exps_size, 0.0), device_weights(65, 3.0);
  EXPECT_FALSE(apply_face_values(c.values, settings, face_weights, device_weights));
  // With sensitivity 1 and weights of 20, a position the frame reached holds 0.2 and the others
  // keep their 0.
  for (std::size_t k = 0; k < face_weights.size(); ++k)
    EXPECT_EQ(face_weights[k], k < c.positions_changed ? 0.2 : 0.0) << "position " << k;
  EXPECT_EQ(device_weights, std::vector<double>(65, 3.0));
}

// The counts show at which step a frame fails. A NaN in third place leaves 2 positions changed,
// and 66 values against 65 positions change all 65 first. A bad profile is noticed only after
// smoothing, so all its values are already in. A vector of 40 is too short for the part groups,
// which again come after the smoothing.
INSTANTIATE_TEST_SUITE_P(
    face_frame, face_frame_failure,
    testing::Values(FailureCase{"not_an_array", {true, false, {}}, kCc4Standard, 65, 0},
                    FailureCase{"no_avatar_yet", array_of({20, 20}), kCc4Standard, 0, 0},
                    FailureCase{"more_values_than_exps", array_of(std::vector<double>(66, 20)),
                                kCc4Standard, 65, 65},
                    FailureCase{"not_a_number", array_of({20, 20, kNaN, 20}), kCc4Standard, 65, 2},
                    FailureCase{"infinite", array_of({20, std::numeric_limits<double>::infinity()}),
                                kCc4Standard, 65, 1},
                    FailureCase{"unsupported_profile", array_of({20, 20, 20}), -1, 65, 3},
                    FailureCase{"profile_out_of_range", array_of({20}), 4, 65, 1},
                    FailureCase{"exps_shorter_than_the_groups", array_of({20}), kCc4Standard, 40,
                                1}),
    [](const auto& info) { return std::string(info.param.name); });

// Both calls fail at the remap, so their results are not checked. The smoothing goes on
// regardless: 0.5 * 0.4 = 0.2, then 0.2 + 0.5 * (0.4 - 0.2) = 0.3.
TEST(face_frame_unsupported_profile, unsupported_profile_still_smooths_the_next_frame) {
  FaceSettings settings{0.5, kFacePartsOn, -1, 65};
  std::vector<double> face_weights(65, 0.0), device_weights(65, 0.0);
  apply_face_values(array_of({40}), settings, face_weights, device_weights);
  apply_face_values(array_of({40}), settings, face_weights, device_weights);
  EXPECT_DOUBLE_EQ(face_weights[0], 0.3);
}

}  // namespace
}  // namespace orvinta::core
