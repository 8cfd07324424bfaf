// Real captures nobody here made (Debian's CMU files from assimp-testmodels),
// and some of our own (captures/), played by the simulator into a recorded
// take and read back with the tests' own reader: every segment must point
// where the source's does after the axis conversion (a foot by its sole, heel
// to ball, the two feet's ankles standing at other heights over their toes),
// knees must bend forward as often as in the source, and the feet must stand
// on the floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

#include "capture_pose.h"
#include "coordinate_basis.h"
#include "simulator/builtin_performance.h"
#include "simulator/bvh_parser.h"
#include "simulator/bvh_retarget.h"
#include "take_fixture.h"

namespace orvinta::standin::app {
namespace {

using test::cross;
using test::degrees_between;
using test::dot;
using test::minus;
using test::Posed;
using test::sided;
using test::Vec;
constexpr const char* kModels = "/usr/share/assimp/models/BVH/";

// One segment: from and to in the take (the stream's bone names), and in the
// source. "{s}" stands for the side, as each skeleton spells it; "name<" is
// the heel under a joint, "name>" its End Site.
struct Segment {
  const char* group;
  const char *take_from, *take_to, *source_from, *source_to;
};

const Segment kCmuSegments[] = {
    {"clavicle", "{s}shoulder", "{s}arm", "{S}Shoulder", "{S}Arm"},
    {"upper arm", "{s}arm", "{s}forearm", "{S}Arm", "{S}ForeArm"},
    {"forearm", "{s}forearm", "{s}hand", "{S}ForeArm", "{S}Hand"},
    {"hand", "{s}hand", "{s}handmiddle1", "{S}Hand", "{C}Fingers"},
    {"thigh", "{s}upleg", "{s}leg", "{S}UpLeg", "{S}Leg"},
    {"shin", "{s}leg", "{s}foot", "{S}Leg", "{S}Foot"},
    {"sole", "{s}foot<", "{s}foot>", "{S}Foot<", "{S}ToeBase"},
    {"lower spine", "hips", "spine", "Hips", "Spine"},
    {"trunk", "spine", "neck", "Spine", "Neck"},
    {"neck", "neck", "head", "Neck", "Head"},
    {"head", "head", "head>", "Head", "Head>"},
};

const Segment kBoxingSegments[] = {
    {"clavicle", "{s}shoulder", "{s}arm", "{S}Collar", "{S}Shoulder"},
    {"upper arm", "{s}arm", "{s}forearm", "{S}Shoulder", "{S}Elbow"},
    {"forearm", "{s}forearm", "{s}hand", "{S}Elbow", "{S}Wrist"},
    {"thigh", "{s}upleg", "{s}leg", "{S}Hip", "{S}Knee"},
    {"shin", "{s}leg", "{s}foot", "{S}Knee", "{S}Ankle"},
    {"sole", "{s}foot<", "{s}foot>", "{S}Ankle<", "{S}Toes"},
    {"lower spine", "hips", "spine", "Hips", "Ab"},
    {"trunk", "spine", "neck", "Ab", "Neck"},
    {"neck", "neck", "head", "Neck", "Head"},
    {"head", "head", "head>", "Head", "Head>"},
};

// Bones laid along each joint's local x: no heel in its rest pose, the foot by
// ankle to toes.
const Segment kLaidSegments[] = {
    {"clavicle", "{s}shoulder", "{s}arm", "Shoulder_{C}", "UpperArm_{C}"},
    {"upper arm", "{s}arm", "{s}forearm", "UpperArm_{C}", "LowerArm_{C}"},
    {"forearm", "{s}forearm", "{s}hand", "LowerArm_{C}", "Hand_{C}"},
    {"thigh", "{s}upleg", "{s}leg", "UpperLeg_{C}", "LowerLeg_{C}"},
    {"shin", "{s}leg", "{s}foot", "LowerLeg_{C}", "Foot_{C}"},
    {"lower spine", "hips", "spine", "Hips", "Spine"},
    {"trunk", "spine", "neck", "Spine", "Neck"},
    {"neck", "neck", "head", "Neck", "Head"},
    {"head", "head", "head>", "Head", "Head>"},
};

// Share of the frames whose knee bends more than 25 degrees in which it lies
// ahead of the hip-ankle line; forward is the left hip axis x up (both files
// are right-handed).
struct KneeCount {
  std::size_t bent = 0, ahead = 0;
  double share() const { return bent ? static_cast<double>(ahead) / static_cast<double>(bent) : 0; }
  void add(const Vec& hip, const Vec& knee, const Vec& ankle, const Vec& left_axis) {
    if (degrees_between(minus(knee, hip), minus(ankle, knee)) <= 25.0) return;
    ++bent;
    const Vec forward = cross(left_axis, {0, 1, 0});
    const Vec line = minus(ankle, hip), to_knee = minus(knee, hip);
    const double t = dot(to_knee, line) / dot(line, line);
    const Vec off = {to_knee[0] - t * line[0], to_knee[1] - t * line[1], to_knee[2] - t * line[2]};
    ahead += dot(off, forward) > 0;
  }
};

void count_knees(KneeCount& knees, const Posed& p, const std::string& left_hip,
                 const std::string& right_hip, const std::string& knee_l, const std::string& knee_r,
                 const std::string& ankle_l, const std::string& ankle_r) {
  const Vec left_axis = minus(p[left_hip], p[right_hip]);
  knees.add(p[left_hip], p[knee_l], p[ankle_l], left_axis);
  knees.add(p[right_hip], p[knee_r], p[ankle_r], left_axis);
}

// The lowest point of the feet: the toes' End Site, or the sole under the
// ankle (the ankle's T-pose height below it), straight down: the lowest the
// heel could be.
double lowest_foot_point(const Posed& take, double ankle_height) {
  double lowest = 1e9;
  for (const char* side : {"left", "right"}) {
    const std::string foot = std::string(side) + "foot";
    lowest = std::min({lowest, take[foot + ">"][1], take[foot][1] - ankle_height});
  }
  return lowest;
}

// The soles' lowest point: toe tips and heels turning with the feet.
double lowest_sole_point(const Posed& take) {
  return std::min(
      {take["leftfoot>"][1], take["rightfoot>"][1], take["leftfoot<"][1], take["rightfoot<"][1]});
}

struct CaptureCase {
  const char* file;
  const Segment* segments;
  std::size_t segment_count;
  const char *left_hip, *right_hip, *left_knee, *right_knee, *left_ankle, *right_ankle;
  const char* toes;  // "{S}..." for the source's toe joint
};

// The source's lowest foot point: ankles, toes and the toes' End Sites.
double source_lowest(const Posed& source, const CaptureCase& c) {
  double lowest = 1e9;
  for (bool left : {true, false}) {
    const std::string toe = sided(c.toes, left);
    lowest = std::min({lowest, source[left ? c.left_ankle : c.right_ankle][1], source[toe][1],
                       source[toe + ">"][1]});
  }
  return lowest;
}

// Lower spine, trunk, neck and head are divided into different joints by the
// two skeletons; the limbs map joint for joint.
bool is_trunk_group(const std::string& group) {
  return group == "lower spine" || group == "trunk" || group == "neck" || group == "head";
}

TEST(capture_fidelity, cmu_captures_play_true_into_the_take) {
  const CaptureCase cases[] = {
      {"01_01.bvh", kCmuSegments, std::size(kCmuSegments), "LeftUpLeg", "RightUpLeg", "LeftLeg",
       "RightLeg", "LeftFoot", "RightFoot", "{S}ToeBase"},
      {"01_03.bvh", kCmuSegments, std::size(kCmuSegments), "LeftUpLeg", "RightUpLeg", "LeftLeg",
       "RightLeg", "LeftFoot", "RightFoot", "{S}ToeBase"},
      {"Boxing_Toes.bvh", kBoxingSegments, std::size(kBoxingSegments), "LeftHip", "RightHip",
       "LeftKnee", "RightKnee", "LeftAnkle", "RightAnkle", "{S}Toes"},
      {ORVINTA_CAPTURES "cartwheel.bvh", kCmuSegments, std::size(kCmuSegments), "LeftUpLeg",
       "RightUpLeg", "LeftLeg", "RightLeg", "LeftFoot", "RightFoot", "{S}ToeBase"},
      {ORVINTA_CAPTURES "flat_stance.bvh", kCmuSegments, std::size(kCmuSegments), "LeftUpLeg",
       "RightUpLeg", "LeftLeg", "RightLeg", "LeftFoot", "RightFoot", "{S}ToeBase"},
      {ORVINTA_CAPTURES "laid_walk.bvh", kLaidSegments, std::size(kLaidSegments), "UpperLeg_L",
       "UpperLeg_R", "LowerLeg_L", "LowerLeg_R", "Foot_L", "Foot_R", "Toes_{C}"},
  };
  const double ankle_height = [] {
    const auto t = test::capture_t_pose();
    return t[1] + t[6 * 4 + 1] + t[6 * 5 + 1] + t[6 * 6 + 1];  // hips, leftupleg, leftleg, leftfoot
  }();
  for (const CaptureCase& c : cases) {
    const std::string text =
        test::read_text(c.file[0] == '/' ? c.file : std::string(kModels) + c.file);
    if (text.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
    SCOPED_TRACE(c.file);
    auto parsed = sim::parse_bvh(text);
    ASSERT_TRUE(std::holds_alternative<sim::BvhClip>(parsed)) << std::get<std::string>(parsed);
    const sim::RetargetedClip clip = sim::retarget(std::get<sim::BvhClip>(parsed));
    ASSERT_TRUE(clip.playable) << sim::match_report(clip);
    const test::BvhFile source_file = test::read_bvh(text, true);
    const test::BvhFile take_file = test::recorded(test::take_of(clip.frames, clip.frame_time));
    ASSERT_EQ(take_file.frames.size(), clip.frames.size());

    // The source's axes into the stream's and on into the take's.
    const AxisMap convert = clip.to_stream.then(stream_file_mirror());

    Posed source(source_file), take(take_file);
    std::map<std::string, std::vector<double>> errors;
    KneeCount source_knees, take_knees;
    std::vector<double> source_low, take_low, sole_low;
    std::vector<bool> still;
    Vec last_low{};
    for (std::size_t f = 0; f < take_file.frames.size(); ++f) {
      source.at(f);
      take.at(f);
      for (std::size_t s = 0; s < c.segment_count; ++s) {
        const Segment& seg = c.segments[s];
        for (bool left : {true, false}) {
          const Vec want = convert.apply(
              minus(source[sided(seg.source_to, left)], source[sided(seg.source_from, left)]));
          const Vec got = minus(take[sided(seg.take_to, left)], take[sided(seg.take_from, left)]);
          errors[seg.group].push_back(degrees_between(want, got));
        }
      }
      count_knees(source_knees, source, c.left_hip, c.right_hip, c.left_knee, c.right_knee,
                  c.left_ankle, c.right_ankle);
      count_knees(take_knees, take, "leftupleg", "rightupleg", "leftleg", "rightleg", "leftfoot",
                  "rightfoot");
      const Vec low =
          take["leftfoot"][1] < take["rightfoot"][1] ? take["leftfoot"] : take["rightfoot"];
      still.push_back(f > 0 && std::hypot(low[0] - last_low[0], low[2] - last_low[2]) <
                                   10.0 * clip.frame_time);
      last_low = low;
      source_low.push_back(source_lowest(source, c) * clip.scale);
      take_low.push_back(lowest_foot_point(take, ankle_height));
      sole_low.push_back(lowest_sole_point(take));
    }

    std::cout << c.file << ": frames sent " << clip.frames.size() << ", in the take "
              << take_file.frames.size() << "\n";
    for (const auto& [group, values] : errors) {
      const test::Stats s = test::stats_of(values);
      std::cout << "  " << group << ": mean " << s.mean << " p95 " << s.p95 << " max " << s.max
                << "\n";
      if (is_trunk_group(group)) {
        EXPECT_LE(s.mean, 5.0) << group;
      } else {
        EXPECT_LE(s.mean, 2.0) << group;
        EXPECT_LE(s.p95, 5.0) << group;
      }
    }
    std::cout << "  knee ahead when bent: source " << source_knees.share() << " of "
              << source_knees.bent << ", take " << take_knees.share() << " of " << take_knees.bent
              << "\n";
    EXPECT_NEAR(take_knees.share(), source_knees.share(), 0.05);
    // Standing: a foot still and as low as the source's feet go (jumps and
    // climbs left out), where the take's lowest foot must meet the floor.
    const double source_floor = test::percentile(source_low, 0.05);
    std::vector<double> standing;
    double signed_sum = 0;
    for (std::size_t f = 0; f < take_low.size(); ++f)
      if (still[f] && source_low[f] < source_floor + 3.0)
        standing.push_back(std::abs(take_low[f])), signed_sum += take_low[f];
    const test::Stats ground = test::stats_of(standing);
    std::cout << "  lowest foot point when standing (" << standing.size()
              << " frames): signed mean " << signed_sum / std::max<std::size_t>(1, standing.size())
              << ", |height| mean " << ground.mean << " p95 " << ground.p95 << "\n";
    EXPECT_LE(ground.mean, 2.0);
    // In every frame, not only on average: the lowest foot point seldom below
    // the floor, and on it in the frames where the feet are lowest (the
    // performers also jump and climb, so the feet may rightly leave it).
    const auto sunk_share = [](const std::vector<double>& low) {
      return static_cast<double>(
                 std::count_if(low.begin(), low.end(), [](double y) { return y < -1.0; })) /
             static_cast<double>(low.size());
    };
    const double low_p5 = test::percentile(sole_low, 0.05);
    std::cout << "  lowest sole point below -1 cm in " << 100.0 * sunk_share(sole_low)
              << "% of frames (lowest " << *std::min_element(sole_low.begin(), sole_low.end())
              << " cm), 5th percentile " << low_p5 << " cm; with the heel straight under the "
              << "ankle " << 100.0 * sunk_share(take_low) << "%, lowest "
              << *std::min_element(take_low.begin(), take_low.end()) << " cm\n";
    EXPECT_LT(sunk_share(sole_low), 0.01);
    EXPECT_NEAR(low_p5, 0.0, 1.0);
  }
}

// The built-in performer bends its knees forward and stands on the floor too.
TEST(capture_fidelity, builtin_performance_bends_knees_forward_and_stands_on_the_floor) {
  constexpr double kRate = 60.0;
  std::vector<sim::BodyValues> frames;
  for (double t = 0; t < sim::kPerformanceLoopSeconds; t += 1.0 / kRate)
    frames.push_back(sim::builtin_body(t));
  const test::BvhFile file = test::recorded(test::take_of(frames, 1.0 / kRate));
  Posed take(file);
  KneeCount knees;
  double lowest_toe = 1e9, highest_toe = -1e9;
  for (std::size_t f = 0; f < file.frames.size(); ++f) {
    take.at(f);
    count_knees(knees, take, "leftupleg", "rightupleg", "leftleg", "rightleg", "leftfoot",
                "rightfoot");
    const double toe = std::min(take["leftfoot>"][1], take["rightfoot>"][1]);
    lowest_toe = std::min(lowest_toe, toe);
    highest_toe = std::max(highest_toe, toe);
  }
  std::cout << "built-in: knee ahead when bent " << knees.share() << " of " << knees.bent
            << "; lower toe tip between " << lowest_toe << " and " << highest_toe << " cm\n";
  ASSERT_GT(knees.bent, 0u);
  EXPECT_GE(knees.share(), 0.95);
  // The toes of the lower foot touch the floor, never far under it.
  EXPECT_GT(lowest_toe, -2.0);
  EXPECT_LT(lowest_toe, 2.0);
}

}  // namespace
}  // namespace orvinta::standin::app
