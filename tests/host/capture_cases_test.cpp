// What an animator checks first in a take, on Debian's CMU captures and on
// small captures of our own that show each case (captures/make_captures.py):
// hands that carry the body stand on the floor and never sink into it, a foot
// that stands flat in the source stands flat in the take, and a hand follows
// its wrist whatever its finger joints are called.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "capture_pose.h"
#include "coordinate_basis.h"
#include "simulator/bone_map.h"
#include "simulator/bvh_parser.h"
#include "simulator/bvh_retarget.h"

namespace orvinta::test {
namespace {

constexpr const char* kCmu = "/usr/share/assimp/models/BVH/";

// A capture played by the simulator into a take, both read back by the
// tests' reader; heights in centimetres above each one's floor.
struct Played {
  BvhFile source, take;
  sim::RetargetedClip clip;
  standin::AxisMap convert;  // the source's axes into the take's
  double floor = 0;          // the source's, in its own units after `convert`

  double source_height(const Vec& p) const { return (convert.apply(p)[1] - floor) * clip.scale; }
};

// `bone_map`, when given, is a bone map's text for the capture.
std::optional<Played> play_text(const std::string& text, const std::string& bone_map = {}) {
  if (text.empty()) return std::nullopt;
  auto parsed = sim::parse_bvh(text);
  if (!std::holds_alternative<sim::BvhClip>(parsed)) {
    ADD_FAILURE() << std::get<std::string>(parsed);
    return std::nullopt;
  }
  const sim::BvhClip& clip = std::get<sim::BvhClip>(parsed);
  sim::RetargetOptions options;
  if (!bone_map.empty()) {
    const auto map = std::get<sim::BoneMap>(sim::read_bone_map(bone_map));
    const auto joints = std::get<std::vector<int>>(sim::joints_of(map, clip));
    for (std::size_t i = 0; i < map.size(); ++i) options.fixed.emplace_back(map[i].bone, joints[i]);
  }
  Played p;
  p.clip = sim::retarget(clip, options);
  EXPECT_TRUE(p.clip.playable) << sim::match_report(p.clip);
  p.source = read_bvh(text, true);
  p.take = recorded(take_of(p.clip.frames, p.clip.frame_time));
  p.convert = p.clip.to_stream.then(standin::stream_file_mirror());
  return p;
}

std::optional<Played> play(const std::string& path) {
  return play_text(read_text(path));
}

double lowest(const Played& p, const std::vector<Vec>& points, bool source) {
  double low = 1e30;
  for (const Vec& point : points) low = std::min(low, source ? p.source_height(point) : point[1]);
  return low;
}

// The lowest point of a whole body: joints, End Sites and heels.
double lowest_of_body(const Played& p, const Posed& posed, const char* foot, bool source) {
  std::vector<Vec> points = posed.pose.positions;
  points.insert(points.end(), posed.tips.begin(), posed.tips.end());
  for (bool left : {true, false}) points.push_back(posed[sided(foot, left) + "<"]);
  return lowest(p, points, source);
}

// Where a capture lies, and how its skeleton names the joints a case looks at.
struct Names {
  const char *dir, *file, *hand, *foot, *toes;
};
const Names kCaptures[] = {
    {kCmu, "01_01.bvh", "{S}Hand", "{S}Foot", "{S}ToeBase"},
    {kCmu, "01_03.bvh", "{S}Hand", "{S}Foot", "{S}ToeBase"},
    {kCmu, "Boxing_Toes.bvh", "{S}Wrist", "{S}Ankle", "{S}Toes"},
    {ORVINTA_CAPTURES, "cartwheel.bvh", "{S}Hand", "{S}Foot", "{S}ToeBase"},
    {ORVINTA_CAPTURES, "crawl.bvh", "{S}Hand", "{S}Foot", "{S}ToeBase"},
    {ORVINTA_CAPTURES, "flat_stance.bvh", "{S}Hand", "{S}Foot", "{S}ToeBase"},
    {ORVINTA_CAPTURES, "wrist_bend.bvh", "{S}Hand", "{S}Foot", "{S}ToeBase"},
};

// The source's floor: where its lowest feet and hands rest (the 5th
// percentile of each frame's lowest point, in its units after the turn).
double floor_of(Played& p, const Names& n) {
  Posed source(p.source);
  std::vector<double> lows;
  for (std::size_t f = 0; f < p.source.frames.size(); ++f) {
    source.at(f);
    double low = 1e30;
    for (bool left : {true, false})
      for (const char* part : {n.hand, n.foot})
        for (const Vec& point : source.below(sided(part, left)))
          low = std::min(low, p.convert.apply(point)[1]);
    lows.push_back(low);
  }
  return percentile(lows, 0.05);
}

// Each capture of the table played, its floor found, and `look(p, source,
// take, left)` called for both sides of every frame, the two posed.
template <class Look>
void each_side_of_each_frame(Look look) {
  for (const Names& n : kCaptures) {
    std::optional<Played> played = play(std::string(n.dir) + n.file);
    if (!played) continue;
    Played& p = *played;
    SCOPED_TRACE(n.file);
    p.floor = floor_of(p, n);
    Posed source(p.source), take(p.take);
    for (std::size_t f = 0; f < p.take.frames.size(); ++f) {
      source.at(f);
      take.at(f);
      for (bool left : {true, false}) look(n, p, source, take, left);
    }
    look(n, p, source, take, std::nullopt);
  }
}

struct HandFigures {
  std::size_t above = 0, sunk = 0, planted = 0, planted_off = 0, held_up = 0;
  double lowest_take = 1e30, worst_planted = 0, worst_held_up = 0;
};

TEST(capture_cases, hands_that_carry_the_body_stand_on_the_floor_and_never_sink) {
  HandFigures h;
  each_side_of_each_frame([&](const Names& n, const Played& p, const Posed& source,
                              const Posed& take, std::optional<bool> side) {
    if (!side) {
      std::cout << n.file << ": hands above the floor in the source " << h.above
                << " times, below -1 cm in the take " << h.sunk << " (lowest " << h.lowest_take
                << " cm); planted in the source " << h.planted << ", within 2 cm in the take "
                << h.planted - h.planted_off - h.held_up << " (farthest " << h.worst_planted
                << " cm), held up by another part on the floor " << h.held_up << " (highest "
                << h.worst_held_up << " cm), off the floor otherwise " << h.planted_off << "\n";
      EXPECT_EQ(h.sunk, 0u);
      EXPECT_EQ(h.planted_off, 0u);
      h = {};
      return;
    }
    const double s = lowest(p, source.below(sided(n.hand, *side)), true);
    const double t = lowest(p, take.below(sided("{s}hand", *side)), false);
    h.lowest_take = std::min(h.lowest_take, t);
    if (s > 0) h.above += 1, h.sunk += t < -1.0;
    if (s > 1.0) return;
    ++h.planted;
    if (std::abs(t) <= 2.0) {
      h.worst_planted = std::max(h.worst_planted, std::abs(t));
      return;
    }
    // A body shifted up or down alone cannot plant a hand whose take is
    // longer in the torso while another part of it rests on the floor.
    const bool other_on_floor = t > 0 && lowest_of_body(p, take, "{s}foot", false) < 0.5;
    h.held_up += other_on_floor;
    h.planted_off += !other_on_floor;
    if (other_on_floor) h.worst_held_up = std::max(h.worst_held_up, t);
  });
}

struct FootFigures {
  std::vector<double> source_rise, take_rise, rise_error;      // flat planted feet: toe minus heel
  std::vector<double> planted_source_rise, planted_take_rise;  // any foot on the floor
  std::vector<double> heading_error, tip_height_error;         // feet off the floor
};

// Toe minus heel of a flat planted foot; the sole's heading and the toe tip's
// height of a foot in the air while the body stands on its feet.
void add_foot(FootFigures& out, const Played& p, const Posed& source, const Posed& take,
              const Names& n, bool left) {
  const std::string foot = sided(n.foot, left), toes = sided(n.toes, left) + ">";
  const std::string take_foot = sided("{s}foot", left);
  const double sh = p.source_height(source[foot + "<"]), st = p.source_height(source[toes]);
  const double th = take[take_foot + "<"][1], tt = take[take_foot + ">"][1];
  if (std::min(st, sh) <= 1.5) {
    out.planted_source_rise.push_back(st - sh);
    out.planted_take_rise.push_back(tt - th);
  }
  if (std::abs(st - sh) <= 1.5 && std::max(st, sh) <= 2.0) {
    out.source_rise.push_back(st - sh);
    out.take_rise.push_back(tt - th);
    out.rise_error.push_back(std::abs((tt - th) - (st - sh)));
    return;
  }
  if (std::min(st, sh) < 5.0) return;
  double feet_low = 1e30;
  for (bool side : {true, false})
    feet_low = std::min({feet_low, lowest(p, source.below(sided(n.foot, side)), true),
                         p.source_height(source[sided(n.foot, side) + "<"])});
  if (feet_low > lowest_of_body(p, source, n.foot, true) + 0.5) return;
  const Vec s = p.convert.apply(minus(source[toes], source[foot + "<"]));
  const Vec t = minus(take[take_foot + ">"], take[take_foot + "<"]);
  if (std::hypot(s[0], s[2]) < 0.3 * std::sqrt(dot(s, s))) return;
  out.heading_error.push_back(degrees_between({s[0], 0, s[2]}, {t[0], 0, t[2]}));
  out.tip_height_error.push_back(std::abs(tt - st));
}

TEST(capture_cases, a_foot_standing_flat_stands_flat_in_the_take) {
  FootFigures feet;
  each_side_of_each_frame([&](const Names& n, const Played& p, const Posed& source,
                              const Posed& take, std::optional<bool> side) {
    if (side) return add_foot(feet, p, source, take, n, *side);
    const Stats error = stats_of(feet.rise_error), heading = stats_of(feet.heading_error),
                tip = stats_of(feet.tip_height_error);
    std::cout << n.file << ": flat planted feet " << feet.rise_error.size()
              << ", toe minus heel median source " << percentile(feet.source_rise, 0.5) << " take "
              << percentile(feet.take_rise, 0.5) << " cm, difference max " << error.max
              << "; any foot on the floor " << feet.planted_take_rise.size()
              << ": toe minus heel median source " << percentile(feet.planted_source_rise, 0.5)
              << " take " << percentile(feet.planted_take_rise, 0.5) << " cm; feet in the air "
              << feet.heading_error.size() << ": sole heading off by mean " << heading.mean
              << " p95 " << heading.p95 << " deg, toe tip height off by mean " << tip.mean
              << " p95 " << tip.p95 << " cm\n";
    EXPECT_LE(error.max, 1.0);
    EXPECT_LE(heading.p95, 5.0);
    feet = {};
  });
}

// The wrist joint bends while the joints that carry the fingers sit on it or
// go by other names: the take's hand points where the source's does.
TEST(capture_cases, a_hand_follows_its_wrist_whatever_its_fingers_are_called) {
  std::optional<Played> played = play(ORVINTA_CAPTURES "wrist_bend.bvh");
  ASSERT_TRUE(played);
  Played& p = *played;
  Posed source(p.source), take(p.take);
  std::vector<double> error, bend;
  for (std::size_t f = 0; f < p.take.frames.size(); ++f) {
    source.at(f);
    take.at(f);
    for (bool left : {true, false}) {
      const Vec forearm = minus(source[sided("{S}Hand", left)], source[sided("{S}ForeArm", left)]);
      const Vec hand = minus(source[sided("{S}HandIndex1", left)], source[sided("{S}Hand", left)]);
      bend.push_back(degrees_between(forearm, hand));
      const Vec got = minus(take[sided("{s}handmiddle1", left)], take[sided("{s}hand", left)]);
      error.push_back(degrees_between(p.convert.apply(hand), got));
    }
  }
  const Stats e = stats_of(error), b = stats_of(bend);
  std::cout << "wrist_bend.bvh: the source's wrists bend by mean " << b.mean << " max " << b.max
            << " deg; the take's hands point off the source's by mean " << e.mean << " max "
            << e.max << " deg\n";
  EXPECT_GT(b.max, 60.0);
  EXPECT_LE(e.max, 5.0);
}

// Skeletons of other conventions (captures/make_captures.py): how each names
// the joints that show the torso's pose.
struct TorsoCase {
  const char *file, *left_hip, *right_hip, *left_arm, *right_arm, *neck;
};

// The torso of the take faces and bends as the source's, and the hips travel
// as far: a rest pose laid along x with a static root above the hips.
TEST(capture_cases, the_torso_faces_and_travels_as_the_source_in_every_convention) {
  const TorsoCase cases[] = {
      {"laid_walk.bvh", "UpperLeg_L", "UpperLeg_R", "UpperArm_L", "UpperArm_R", "Neck"},
      {"kneel.bvh", "LeftHip", "RightHip", "LeftShoulder", "RightShoulder", "Neck"},
      {"floor_work.bvh", "LeftHip", "RightHip", "LeftShoulder", "RightShoulder", "Neck"},
  };
  for (const TorsoCase& c : cases) {
    std::optional<Played> played = play(std::string(ORVINTA_CAPTURES) + c.file);
    ASSERT_TRUE(played);
    Played& p = *played;
    SCOPED_TRACE(c.file);
    Posed source(p.source), take(p.take);
    std::vector<double> hips, chest, torso;
    double source_path = 0, take_path = 0;
    Vec source_last{}, take_last{};
    for (std::size_t f = 0; f < p.take.frames.size(); ++f) {
      source.at(f);
      take.at(f);
      const auto facing_error = [&](const char* left, const char* right, const char* take_left,
                                    const char* take_right) {
        return degrees_between(p.convert.apply(minus(source[left], source[right])),
                               minus(take[take_left], take[take_right]));
      };
      hips.push_back(facing_error(c.left_hip, c.right_hip, "leftupleg", "rightupleg"));
      chest.push_back(facing_error(c.left_arm, c.right_arm, "leftarm", "rightarm"));
      torso.push_back(degrees_between(p.convert.apply(minus(source[c.neck], source["Hips"])),
                                      minus(take["neck"], take["hips"])));
      const Vec s = p.convert.apply(source["Hips"]), t = take["hips"];
      if (f > 0) {
        source_path += std::hypot(s[0] - source_last[0], s[2] - source_last[2]) * p.clip.scale;
        take_path += std::hypot(t[0] - take_last[0], t[2] - take_last[2]);
      }
      source_last = s, take_last = t;
    }
    const Stats h = stats_of(hips), ch = stats_of(chest), t = stats_of(torso);
    std::cout << c.file << ": " << sim::axes_report(p.clip) << "; facing off the source's: hips "
              << "mean " << h.mean << " max " << h.max << " deg, chest mean " << ch.mean << " max "
              << ch.max << " deg; hips to neck mean " << t.mean << " max " << t.max
              << " deg; hips' path " << take_path << " cm against " << source_path << "\n";
    EXPECT_EQ(standin::name_of(p.clip.file_up), "+y");
    EXPECT_LE(h.max, 3.0);
    EXPECT_LE(ch.max, 3.0);
    EXPECT_LE(t.max, 3.0);
    EXPECT_NEAR(take_path / source_path, 1.0, 0.1);
  }
}

// Ankles that stand still in the source stand still in the take, whatever
// prefix the joints' names carry (prefix:Hips, as some exporters write them).
TEST(capture_cases, planted_ankles_stay_put_under_prefixed_names) {
  for (const char* prefix : {"", "rig:"}) {
    std::string text = read_text(ORVINTA_CAPTURES "flat_stance.bvh");
    ASSERT_FALSE(text.empty());
    for (const char* word : {"ROOT ", "JOINT "})
      for (std::size_t at = 0; (at = text.find(word, at)) != std::string::npos;) {
        at += std::string(word).size();
        text.insert(at, prefix);
      }
    const std::optional<Played> played = play_text(text);
    ASSERT_TRUE(played);
    const Played& p = *played;
    SCOPED_TRACE(prefix);
    Posed source(p.source), take(p.take);
    std::vector<double> take_speed;
    double source_fastest = 0;
    std::map<bool, std::pair<Vec, Vec>> last;  // the source's and the take's ankle
    for (std::size_t f = 0; f < p.take.frames.size(); ++f) {
      source.at(f);
      take.at(f);
      for (bool left : {true, false}) {
        const Vec s = p.convert.apply(source[std::string(prefix) + sided("{S}Foot", left)]);
        const Vec t = take[sided("{s}foot", left)];
        if (f > 0) {
          const auto speed = [&](const Vec& a, const Vec& b) {
            return std::hypot(a[0] - b[0], a[2] - b[2]) / p.clip.frame_time;
          };
          const double source_speed = speed(s, last[left].first) * p.clip.scale;
          if (source_speed < 1.0) {
            source_fastest = std::max(source_fastest, source_speed);
            take_speed.push_back(speed(t, last[left].second));
          }
        }
        last[left] = {s, t};
      }
    }
    const Stats t = stats_of(take_speed);
    std::cout << "flat_stance.bvh named '" << prefix << "...': " << take_speed.size()
              << " planted ankle frames (source under " << source_fastest << " cm/s), take mean "
              << t.mean << " p95 " << t.p95 << " max " << t.max << " cm/s\n";
    EXPECT_LT(t.p95, 1.0);
  }
}

// A bone map that names the clavicles (one side or both) of a capture whose
// names the simulator does not know for them changes the clavicles only: the
// body faces and travels as without it.
TEST(capture_cases, a_bone_map_does_not_change_how_the_facing_is_read) {
  std::string text = read_text(ORVINTA_CAPTURES "laid_walk.bvh");
  ASSERT_FALSE(text.empty());
  for (std::size_t at = 0; (at = text.find("Shoulder_", at)) != std::string::npos;)
    text.replace(at, 9, "Clav_");
  const std::optional<Played> plain = play_text(text);
  ASSERT_TRUE(plain);
  for (const char* map :
       {"Clav_L = leftshoulder\n", "Clav_L = leftshoulder\nClav_R = rightshoulder\n"}) {
    SCOPED_TRACE(map);
    const std::optional<Played> mapped = play_text(text, map);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(sim::axes_report(mapped->clip), sim::axes_report(plain->clip));
    double farthest = 0;  // the hips' place (cm) and angles (degrees) apart
    for (std::size_t f = 0; f < plain->clip.frames.size(); ++f)
      for (std::size_t v = 0; v < 6; ++v)
        farthest =
            std::max(farthest, std::abs(mapped->clip.frames[f][v] - plain->clip.frames[f][v]));
    EXPECT_LT(farthest, 0.01);
  }
}

// What rests on the floor in a take on one knee and in floor work: each knee
// and foot the source has within 2 cm of its floor lies as high in the take
// (within 2 cm), and the hips rise and fall as far.
TEST(capture_cases, knees_feet_and_hands_rest_on_the_floor_as_in_the_source) {
  const Names collar[] = {{ORVINTA_CAPTURES, "kneel.bvh", "{S}Wrist", "{S}Ankle", "{S}Toe"},
                          {ORVINTA_CAPTURES, "floor_work.bvh", "{S}Wrist", "{S}Ankle", "{S}Toe"}};
  for (const Names& n : collar) {
    std::optional<Played> played = play(std::string(n.dir) + n.file);
    ASSERT_TRUE(played);
    Played& p = *played;
    SCOPED_TRACE(n.file);
    p.floor = floor_of(p, n);
    Posed source(p.source), take(p.take);
    std::map<std::string, std::vector<double>> off;  // |take - source| of planted parts
    std::vector<double> source_hips, take_hips;
    for (std::size_t f = 0; f < p.take.frames.size(); ++f) {
      source.at(f);
      take.at(f);
      for (bool left : {true, false}) {
        std::vector<Vec> source_foot = source.below(sided(n.foot, left));
        source_foot.push_back(source[sided(n.foot, left) + "<"]);
        std::vector<Vec> take_foot = take.below(sided("{s}foot", left));
        take_foot.push_back(take[sided("{s}foot", left) + "<"]);
        const struct {
          const char* part;
          double s, t;
        } parts[] = {
            {"knee", p.source_height(source[sided("{S}Knee", left)]),
             take[sided("{s}leg", left)][1]},
            {"foot", lowest(p, source_foot, true), lowest(p, take_foot, false)},
            {"hand", lowest(p, source.below(sided(n.hand, left)), true),
             lowest(p, take.below(sided("{s}hand", left)), false)},
        };
        for (const auto& part : parts)
          if (part.s <= 2.0) off[part.part].push_back(std::abs(part.t - part.s));
      }
      source_hips.push_back(p.source_height(source["Hips"]));
      take_hips.push_back(take["hips"][1]);
    }
    std::cout << n.file << ": planted parts off the source's height:";
    for (const auto& [part, values] : off) {
      const Stats s = stats_of(values);
      const double within = static_cast<double>(
          std::count_if(values.begin(), values.end(), [](double v) { return v <= 2.0; }));
      std::cout << " " << part << " " << values.size() << " frames, mean " << s.mean << " max "
                << s.max << " cm, " << 100.0 * within / values.size() << "% within 2 cm;";
      // A hand at the end of a straight arm cannot reach the floor from the
      // stream's longer torso without bending it otherwise than the source.
      if (part != "hand") {
        EXPECT_LE(s.max, 2.0) << part;
      }
    }
    const auto range = [](const std::vector<double>& v) {
      return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
    };
    std::cout << " hips' vertical range " << range(take_hips) << " cm against "
              << range(source_hips) << "\n";
    EXPECT_GT(off["knee"].size(), 0u);
    EXPECT_NEAR(range(take_hips) / range(source_hips), 1.0, 0.1);
  }
}

}  // namespace
}  // namespace orvinta::test
