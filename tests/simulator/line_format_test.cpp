/*
 * Holds the simulator's text output to exact expectations. append_number is checked against a
 * table of finished strings, while a face frame and a body frame are written as lines and read
 * back through parse_frame, so their type and values are compared rather than their layout.
 */
#include "simulator/line_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frame_checks.h"

namespace orvinta::sim {
namespace {

TEST(line_format, numbers_are_compact_with_four_decimals) {
  const struct {
    double value;
    const char* text;
  } rows[] = {
      {2.0, "2"},
      {87.879, "87.879"},
      {1.23456, "1.2346"},
      {-12.5, "-12.5"},
      {-0.00001, "0"},
      {0.00004, "0"},
      {-179.99996, "-180"},
      {1e6, "1000000"},
      {0.05, "0.05"},
      {-3.0007, "-3.0007"},
      {1e15, "1000000000000000"},
      {std::nan(""), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
  };
  for (const auto& row : rows) {
    std::string out;
    // Rounding comes before trimming: -179.99996 rounds to -180.0000 and loses its zeros, and
    // -0.00001 gives 0 without a minus sign. NaN and infinity, which JSON cannot hold, become 0.
    append_number(out, row.value);
    EXPECT_EQ(out, row.text) << row.value;
  }
}

TEST(line_format, frames_are_one_json_object_without_spaces) {
  FaceValues face{};
  face[17] = 42.5;
  const std::string face_text = face_line(face);
  EXPECT_EQ(face_text.find(' '), std::string::npos);
  EXPECT_EQ(face_text.find('\n'), std::string::npos);
  const auto parsed = testing::parse_frame(face_text);
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.type, "bs");
  ASSERT_EQ(parsed.values.size(), 52u);
  EXPECT_EQ(parsed.values[17], 42.5);

  const auto body = testing::parse_frame(body_line(core::t_pose_data));
  ASSERT_TRUE(body.ok);
  EXPECT_EQ(body.type, "body");
  EXPECT_EQ(body.values, std::vector<double>(core::t_pose_data.begin(), core::t_pose_data.end()));
}

}  // namespace
}  // namespace orvinta::sim
