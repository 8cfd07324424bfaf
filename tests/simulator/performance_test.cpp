#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <string_view>
#include <vector>

#include "core/face_parts.h"
#include "core/face_weight_tables.h"
#include "frame_checks.h"
#include "simulator/builtin_performance.h"

namespace orvinta::sim {
namespace {

using testing::parse_frame;

// A loop and a bit, at a frame rate that does not divide the cycles evenly.
std::vector<double> sample_times() {
  std::vector<double> times;
  for (double t = 0.0; t < kPerformanceLoopSeconds + 1.0; t += 1.0 / 47.0) times.push_back(t);
  return times;
}

TEST(builtin_performance, body_frames_are_valid_and_in_range) {
  for (double t : sample_times()) {
    const auto frame = parse_frame(body_line(builtin_body(t)));
    ASSERT_TRUE(frame.ok) << t;
    ASSERT_EQ(frame.values.size(), 354u) << t;
    EXPECT_TRUE(testing::angles_in_range(frame.values)) << t;
    EXPECT_GT(frame.values[1], 80.0) << "hips stay near standing height at " << t;
    EXPECT_LT(frame.values[1], 95.0) << t;
    for (std::size_t b = 1; b < core::kBoneCount; ++b)
      for (std::size_t k = 0; k < 3; ++k)
        ASSERT_EQ(frame.values[6 * b + k], core::t_pose_data[6 * b + k]) << "bone " << b;
  }
}

TEST(builtin_performance, face_frames_are_valid_and_in_range) {
  for (double t : sample_times()) {
    const auto frame = parse_frame(face_line(builtin_face(t)));
    ASSERT_TRUE(frame.ok) << t;
    ASSERT_EQ(frame.values.size(), 52u) << t;
    for (double w : frame.values) {
      EXPECT_GE(w, 0.0) << t;
      EXPECT_LE(w, 100.0) << t;
    }
  }
}

// A client that joins later sees the same take: a frame depends on its time
// and on nothing the performance computed before it.
TEST(builtin_performance, frames_do_not_depend_on_earlier_frames) {
  const std::string body = body_line(builtin_body(3.25));
  const std::string face = face_line(builtin_face(3.25));
  for (double t : sample_times()) {
    builtin_body(t);
    builtin_face(t);
  }
  EXPECT_EQ(body_line(builtin_body(3.25)), body);
  EXPECT_EQ(face_line(builtin_face(3.25)), face);
  EXPECT_NE(body_line(builtin_body(3.5)), body);
}

// The performer moves: over a loop each of these channels sweeps a real range.
TEST(builtin_performance, moves_legs_arms_fingers_and_face) {
  const auto bone = [](std::string_view name) { return core::bone_index(name); };
  const struct {
    std::size_t index;  // into the body values
    double min_sweep;
  } body_rows[] = {
      {0, 4.0},                                // weight shift, hips x
      {2, 20.0},                               // small walk, hips z
      {6 * bone("rightupleg") + 3, 20.0},      // steps
      {6 * bone("leftleg") + 3, 30.0},         // knees bend
      {6 * bone("rightarm") + 5, 40.0},        // a wave
      {6 * bone("lefthandindex2") + 5, 15.0},  // finger curls
      {6 * bone("head") + 4, 20.0},            // looking around
  };
  const struct {
    const char* weight;
    double min_sweep;
  } face_rows[] = {
      {"eyeBlinkLeft", 80.0}, {"jawOpen", 20.0}, {"mouthSmileRight", 20.0}, {"browInnerUp", 40.0}};
  std::vector<std::pair<double, double>> body_range(std::size(body_rows), {1e9, -1e9});
  std::vector<std::pair<double, double>> face_range(std::size(face_rows), {1e9, -1e9});
  for (double t : sample_times()) {
    const BodyValues body = builtin_body(t);
    const FaceValues face = builtin_face(t);
    for (std::size_t i = 0; i < std::size(body_rows); ++i) {
      body_range[i].first = std::min(body_range[i].first, body[body_rows[i].index]);
      body_range[i].second = std::max(body_range[i].second, body[body_rows[i].index]);
    }
    for (std::size_t i = 0; i < std::size(face_rows); ++i) {
      const double w = face[static_cast<std::size_t>(core::face_weight_index(face_rows[i].weight))];
      face_range[i].first = std::min(face_range[i].first, w);
      face_range[i].second = std::max(face_range[i].second, w);
    }
  }
  for (std::size_t i = 0; i < std::size(body_rows); ++i)
    EXPECT_GE(body_range[i].second - body_range[i].first, body_rows[i].min_sweep)
        << "body value " << body_rows[i].index;
  for (std::size_t i = 0; i < std::size(face_rows); ++i)
    EXPECT_GE(face_range[i].second - face_range[i].first, face_rows[i].min_sweep)
        << face_rows[i].weight;
}

// The names line up with the bridge's face parts, which are groups of
// indices: each weight's name begins with its part's name, or with a word the
// part also takes in.
TEST(face_weights, follow_the_order_of_the_face_parts) {
  const std::map<std::string_view, std::vector<std::string_view>> also = {{"nose", {"cheek"}},
                                                                          {"jaw", {"tongue"}}};
  for (const auto& part : core::face_parts) {
    std::vector<std::string_view> prefixes = {part.name};
    if (const auto more = also.find(part.name); more != also.end())
      prefixes.insert(prefixes.end(), more->second.begin(), more->second.end());
    for (int id : part.weight_ids) {
      const std::string_view name = core::face_weight_names[static_cast<std::size_t>(id)];
      EXPECT_TRUE(std::any_of(prefixes.begin(), prefixes.end(),
                              [&](std::string_view p) { return name.starts_with(p); }))
          << id << " " << name << " in the " << part.name << " part";
    }
  }
  EXPECT_EQ(core::face_weight_index("jawOpen"), 17);
  EXPECT_EQ(core::face_weight_index("JawOpen"), -1);
}

}  // namespace
}  // namespace orvinta::sim
