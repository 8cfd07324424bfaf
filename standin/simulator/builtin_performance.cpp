#include "simulator/builtin_performance.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "core/face_weight_tables.h"
#include "simulator/rotation.h"

namespace orvinta::sim {
namespace {

constexpr double kTau = 2.0 * std::numbers::pi;
constexpr double kStep = 1.2;  // seconds per step cycle (two steps)
constexpr double kLoop = kPerformanceLoopSeconds;

enum class Wave {
  Sine,    // sin over the period
  Lift,    // positive half of the sine only: a leg lifting, then resting
  Window,  // smooth 0..1..0 envelope over 3 s starting at phase * period
  Waving,  // the window envelope times a fast oscillation (a hand waving)
  Blink,   // a short full closure once per period
  Talk,    // bursts of syllables during the middle half of the loop
};

// Side: `Right` rows are also applied to the left bone, mirrored; `Alternate`
// does so half a period later (walking); `Single` applies to the named bone only.
enum class Side { Single, Right, Alternate };

struct Motion {
  std::string_view bone;
  int slot;  // offset in the bone block: 0..2 position, 3..5 angle about x, y, z
  double amplitude;
  double period;
  double phase;  // fraction of the period
  Wave wave;
  Side side;
};

double smooth_window(double t, double start, double length) {
  const double u = (t - start) / length;
  if (u <= 0.0 || u >= 1.0) return 0.0;
  return 0.5 - 0.5 * std::cos(kTau * u);
}

double wave_value(Wave wave, double t, double period, double phase) {
  const double cycle = t / period + phase;
  switch (wave) {
    case Wave::Sine:
      return std::sin(kTau * cycle);
    case Wave::Lift:
      return std::max(0.0, std::sin(kTau * cycle));
    case Wave::Window:
      return smooth_window(std::fmod(t, period), phase * period, 3.0);
    case Wave::Waving:
      return smooth_window(std::fmod(t, period), phase * period, 3.0) * std::sin(kTau * t / 0.7);
    case Wave::Blink:
      return smooth_window(std::fmod(t / period + phase, 1.0) * period, 0.0, 0.2);
    case Wave::Talk: {
      const double envelope = smooth_window(std::fmod(t, kLoop), 0.15 * kLoop, 0.5 * kLoop);
      return envelope * (0.5 + 0.5 * std::sin(kTau * cycle)) * (0.6 + 0.4 * std::sin(1.7 * t));
    }
  }
  return 0.0;
}

// Offsets from the T-pose that hold for the whole take (arms down, elbows soft).
struct Offset {
  std::string_view bone;
  int slot;
  double value;
};

constexpr Offset rest_offsets[] = {
    {"rightarm", 5, -72.0},        {"rightforearm", 4, -18.0}, {"righthand", 5, -6.0},
    {"rightupleg", 3, -4.0},       {"rightleg", 3, 6.0},       {"rightfoot", 3, -2.0},
    {"righthandthumb1", 4, -12.0},
};

constexpr Motion body_motions[] = {
    // hips: bob twice per step, sway over the stance leg, slow weight shift,
    // a small walk forward and back
    {"hips", 1, 1.2, kStep / 2, 0.25, Wave::Sine, Side::Single},
    {"hips", 0, 2.0, kStep, 0.0, Wave::Sine, Side::Single},
    {"hips", 0, 3.0, 7.0, 0.0, Wave::Sine, Side::Single},
    {"hips", 2, 15.0, kLoop, 0.0, Wave::Sine, Side::Single},
    {"hips", 5, 3.0, kStep, 0.0, Wave::Sine, Side::Single},
    {"hips", 4, 6.0, kStep, 0.25, Wave::Sine, Side::Single},
    {"hips", 4, 10.0, 9.0, 0.0, Wave::Sine, Side::Single},
    // legs step in turn
    {"rightupleg", 3, -32.0, kStep, 0.0, Wave::Lift, Side::Alternate},
    {"rightupleg", 3, 6.0, kStep, 0.25, Wave::Sine, Side::Alternate},
    {"rightleg", 3, 48.0, kStep, 0.0, Wave::Lift, Side::Alternate},
    {"rightfoot", 3, -14.0, kStep, 0.05, Wave::Lift, Side::Alternate},
    // the spine counters the hips, the head looks around
    {"spine", 4, -4.0, kStep, 0.25, Wave::Sine, Side::Single},
    {"spine2", 3, 3.0, 5.0, 0.0, Wave::Sine, Side::Single},
    {"spine3", 5, 2.0, 7.0, 0.3, Wave::Sine, Side::Single},
    {"neck", 4, 8.0, 7.0, 0.0, Wave::Sine, Side::Single},
    {"head", 4, 18.0, 7.0, 0.1, Wave::Sine, Side::Single},
    {"head", 3, 7.0, 5.3, 0.0, Wave::Sine, Side::Single},
    {"head", 5, 4.0, 9.0, 0.0, Wave::Sine, Side::Single},
    // arms swing against the legs
    {"rightshoulder", 5, 2.0, kStep, 0.0, Wave::Sine, Side::Alternate},
    {"rightarm", 3, 18.0, kStep, 0.0, Wave::Sine, Side::Alternate},
    {"rightforearm", 4, -10.0, kStep, 0.0, Wave::Lift, Side::Alternate},
    // the right hand waves, later the left one points forward
    {"rightarm", 5, 85.0, kLoop, 0.5, Wave::Window, Side::Single},
    {"rightforearm", 4, -55.0, kLoop, 0.5, Wave::Window, Side::Single},
    {"rightforearm", 5, 25.0, kLoop, 0.5, Wave::Waving, Side::Single},
    {"leftarm", 5, 45.0, kLoop, 0.1, Wave::Window, Side::Single},
    {"leftarm", 3, -60.0, kLoop, 0.1, Wave::Window, Side::Single},
    {"lefthand", 5, -15.0, kLoop, 0.1, Wave::Window, Side::Single},
};

constexpr std::string_view finger_names[] = {"index", "middle", "ring", "pinky"};
constexpr double finger_joint_weight[] = {0.8, 1.0, 0.7};

// -1 for a name the skeleton lacks.
int bone_index(std::string_view name) {
  const std::size_t bone = core::bone_index(name);
  return bone < core::kBoneCount ? static_cast<int>(bone) : -1;
}

// "rightarm" -> "leftarm": the left bones have the same names after the side.
// Bone names are short; a fixed buffer keeps the lookup free of allocation.
int mirror_index(std::string_view right_name) {
  if (!right_name.starts_with("right")) return -1;
  char buffer[40] = "left";
  right_name.remove_prefix(5);
  right_name.copy(buffer + 4, std::min(right_name.size(), sizeof buffer - 5));
  return bone_index(std::string_view(buffer, 4 + right_name.size()));
}

// Mirroring across the body's middle flips x positions and the y and z angles.
double mirror_sign(int slot) {
  return (slot == 0 || slot == 4 || slot == 5) ? -1.0 : 1.0;
}

void add(BodyValues& body, int bone, int slot, double value) {
  if (bone >= 0) body[static_cast<std::size_t>(bone) * core::kBlockSize + slot] += value;
}

// A right bone and its left mirror, looked up once.
struct Pair {
  int right = -1;
  int left = -1;
};

Pair pair_of(std::string_view right_bone) {
  return {bone_index(right_bone), mirror_index(right_bone)};
}

void add_both(BodyValues& body, Pair bones, int slot, double right, double left) {
  add(body, bones.right, slot, right);
  add(body, bones.left, slot, mirror_sign(slot) * left);
}

struct Targets {
  std::array<Pair, std::size(rest_offsets)> offsets;
  std::array<Pair, std::size(body_motions)> motions;
  std::array<std::array<Pair, std::size(finger_joint_weight)>, std::size(finger_names)> fingers;
  Pair thumb2;
};

const Targets& targets() {
  static const Targets t = [] {
    Targets out;
    for (std::size_t i = 0; i < std::size(rest_offsets); ++i)
      out.offsets[i] = pair_of(rest_offsets[i].bone);
    for (std::size_t i = 0; i < std::size(body_motions); ++i)
      out.motions[i] = pair_of(body_motions[i].bone);
    for (std::size_t f = 0; f < std::size(finger_names); ++f)
      for (std::size_t j = 0; j < std::size(finger_joint_weight); ++j)
        out.fingers[f][j] =
            pair_of("righthand" + std::string(finger_names[f]) + std::to_string(j + 1));
    out.thumb2 = pair_of("righthandthumb2");
    return out;
  }();
  return t;
}

void add_fingers(BodyValues& body, double t) {
  const Targets& bones = targets();
  for (std::size_t f = 0; f < std::size(finger_names); ++f) {
    const double lag = 0.08 * static_cast<double>(f);
    const double right = -(18.0 + 16.0 * std::sin(kTau * (t / 4.3 - lag)));
    const double left = -(18.0 + 16.0 * std::sin(kTau * (t / 3.7 - lag)));
    for (std::size_t j = 0; j < std::size(finger_joint_weight); ++j)
      add_both(body, bones.fingers[f][j], 5, right * finger_joint_weight[j],
               left * finger_joint_weight[j]);
  }
  add_both(body, bones.thumb2, 4, -10.0 - 8.0 * std::sin(kTau * t / 4.3),
           -10.0 - 8.0 * std::sin(kTau * t / 3.7));
}

void canonicalise_angles(BodyValues& body) {
  for (std::size_t b = 0; b < core::kBoneCount; ++b) {
    double* block = body.data() + b * core::kBlockSize;
    const EulerAngles angles = canonical({block[3], block[4], block[5]});
    block[3] = angles.x;
    block[4] = angles.y;
    block[5] = angles.z;
  }
}

}  // namespace

BodyValues builtin_body(double t) {
  const Targets& bones = targets();
  BodyValues body = core::t_pose_data;
  for (std::size_t i = 0; i < std::size(rest_offsets); ++i)
    add_both(body, bones.offsets[i], rest_offsets[i].slot, rest_offsets[i].value,
             rest_offsets[i].value);
  for (std::size_t i = 0; i < std::size(body_motions); ++i) {
    const Motion& m = body_motions[i];
    const double right = m.amplitude * wave_value(m.wave, t, m.period, m.phase);
    if (m.side == Side::Single) {
      add(body, bones.motions[i].right, m.slot, right);
      continue;
    }
    const double left_phase = m.phase + (m.side == Side::Alternate ? 0.5 : 0.0);
    add_both(body, bones.motions[i], m.slot, right,
             m.amplitude * wave_value(m.wave, t, m.period, left_phase));
  }
  add_fingers(body, t);
  canonicalise_angles(body);
  return body;
}

namespace {

struct FaceMotion {
  std::string_view weight;
  double base;
  double amplitude;
  double period;
  double phase;
  Wave wave;
};

constexpr FaceMotion face_motions[] = {
    {"eyeBlinkLeft", 3.0, 97.0, 3.7, 0.0, Wave::Blink},
    {"eyeBlinkRight", 3.0, 97.0, 3.7, 0.0, Wave::Blink},
    {"eyeSquintLeft", 8.0, 6.0, 5.0, 0.0, Wave::Sine},
    {"eyeSquintRight", 8.0, 6.0, 5.0, 0.0, Wave::Sine},
    {"eyeLookOutLeft", 10.0, 10.0, 7.0, 0.1, Wave::Sine},
    {"eyeLookInRight", 10.0, 10.0, 7.0, 0.1, Wave::Sine},
    {"eyeLookInLeft", 10.0, -10.0, 7.0, 0.1, Wave::Sine},
    {"eyeLookOutRight", 10.0, -10.0, 7.0, 0.1, Wave::Sine},
    {"eyeLookUpLeft", 5.0, 5.0, 5.3, 0.0, Wave::Sine},
    {"eyeLookUpRight", 5.0, 5.0, 5.3, 0.0, Wave::Sine},
    {"jawOpen", 2.0, 38.0, 0.32, 0.0, Wave::Talk},
    {"mouthFunnel", 0.0, 18.0, 0.55, 0.2, Wave::Talk},
    {"mouthPucker", 0.0, 14.0, 0.7, 0.6, Wave::Talk},
    {"mouthClose", 0.0, 10.0, 0.32, 0.5, Wave::Talk},
    {"mouthLowerDownLeft", 0.0, 20.0, 0.32, 0.1, Wave::Talk},
    {"mouthLowerDownRight", 0.0, 20.0, 0.32, 0.1, Wave::Talk},
    {"mouthSmileLeft", 20.0, 20.0, kLoop, 0.0, Wave::Sine},
    {"mouthSmileRight", 20.0, 20.0, kLoop, 0.0, Wave::Sine},
    {"cheekSquintLeft", 10.0, 10.0, kLoop, 0.0, Wave::Sine},
    {"cheekSquintRight", 10.0, 10.0, kLoop, 0.0, Wave::Sine},
    {"mouthDimpleLeft", 5.0, 5.0, kLoop, 0.0, Wave::Sine},
    {"mouthDimpleRight", 5.0, 5.0, kLoop, 0.0, Wave::Sine},
    {"browInnerUp", 0.0, 65.0, kLoop, 0.2, Wave::Window},
    {"browOuterUpLeft", 0.0, 55.0, kLoop, 0.2, Wave::Window},
    {"browOuterUpRight", 0.0, 55.0, kLoop, 0.2, Wave::Window},
    {"browDownLeft", 0.0, 40.0, kLoop, 0.75, Wave::Window},
    {"browDownRight", 0.0, 40.0, kLoop, 0.75, Wave::Window},
    {"noseSneerLeft", 0.0, 25.0, kLoop, 0.75, Wave::Window},
    {"noseSneerRight", 0.0, 25.0, kLoop, 0.75, Wave::Window},
};

}  // namespace

FaceValues builtin_face(double t) {
  FaceValues face{};
  for (const FaceMotion& m : face_motions) {
    const int index = core::face_weight_index(m.weight);
    if (index < 0) continue;
    face[static_cast<std::size_t>(index)] +=
        m.base + m.amplitude * wave_value(m.wave, t, m.period, m.phase);
  }
  for (double& w : face) w = std::clamp(w, 0.0, 100.0);
  return face;
}

}  // namespace orvinta::sim
