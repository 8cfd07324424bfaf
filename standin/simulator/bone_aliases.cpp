/*
 * Matches the joints of a BVH clip to the stream's bones by comparing normalised names.
 * candidates() turns the table row of a bone into an ordered list of names, and match_bones()
 * gives each bone that is not fixed the free joint that carries the earliest of them. match_toes()
 * needs the result of match_bones(), because it searches only beneath the joint matched to a foot.
 * Joint names are reduced to lower-case letters and digits first, so apart from the side marks the
 * table entries must be written that way too.
 */
#include "simulator/bone_aliases.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <vector>

namespace orvinta::sim {
namespace {

struct AliasRow {
  // "{s}" stands for the side word (right, left), "{c}" for its letter (r, l).
  std::string_view bone;
  // An initializer_list does not own its elements. The rows are built in place in a table of
  // static lifetime, which keeps these lists valid; a row copied out of a temporary would not be.
  std::initializer_list<std::string_view> aliases;
};

// Candidates in order of preference; the bone's own name comes first unless
// the row places it.
// The collar rows come before the arm rows, so that in a skeleton with a
// collar joint "LeftShoulder" is taken as the upper arm.
const AliasRow alias_rows[] = {
    {"hips", {"hip", "pelvis", "root"}},
    {"{s}upleg",
     {"{s}thigh", "{s}upperleg", "{s}hip", "{c}thigh", "{c}upleg", "{c}upperleg", "{c}hip",
      "thigh{c}", "upperleg{c}"}},
    {"{s}leg",
     {"{s}knee", "{s}shin", "{s}lowerleg", "{s}calf", "{c}shin", "{c}knee", "{c}leg", "{c}lowerleg",
      "{c}calf", "calf{c}", "lowerleg{c}", "shin{c}"}},
    {"{s}foot", {"{s}ankle", "{c}foot", "{c}ankle", "foot{c}", "ankle{c}"}},
    {"spine", {"ab", "abdomen", "lowerback", "spine01", "torso", "spinelower"}},
    {"spine1", {"spine02", "spinemiddle"}},
    {"spine2", {"chest", "spine03", "spineupper"}},
    {"spine3", {"upperchest", "chest2", "spine04"}},
    {"neck", {"neck01", "neck1", "necklower"}},
    {"head", {"skull"}},
    {"{s}shoulder",
     {"{s}collar", "{s}clavicle", "{c}collar", "{c}clavicle", "clavicle{c}", "{s}shoulder",
      "{c}shoulder", "shoulder{c}"}},
    {"{s}arm",
     {"{s}upperarm", "{s}uparm", "{c}uparm", "{c}upperarm", "{c}humerus", "{c}arm", "upperarm{c}",
      "{s}shoulder", "{c}shoulder", "shoulder{c}"}},
    {"{s}forearm",
     {"{s}elbow", "{s}lowerarm", "{c}forearm", "{c}elbow", "{c}lowerarm", "lowerarm{c}",
      "forearm{c}"}},
    {"{s}hand", {"{s}wrist", "{c}hand", "{c}wrist", "hand{c}", "wrist{c}"}},
    {"{s}handthumb1", {"{s}thumb1", "{c}thumb", "{s}thumb"}},
    {"{s}handthumb2", {"{s}thumb2"}},
    {"{s}handthumb3", {"{s}thumb3"}},
    {"{s}handindex1", {"{s}index1"}},
    {"{s}handindex2", {"{s}index2"}},
    {"{s}handindex3", {"{s}index3"}},
    {"{s}handmiddle1",
     {"{s}middle1", "{c}fingers", "{s}fingers", "{s}fingerbase", "{c}fingerbase"}},
    {"{s}handmiddle2", {"{s}middle2"}},
    {"{s}handmiddle3", {"{s}middle3"}},
    {"{s}handring1", {"{s}ring1"}},
    {"{s}handring2", {"{s}ring2"}},
    {"{s}handring3", {"{s}ring3"}},
    {"{s}handpinky1", {"{s}pinky1", "{s}little1"}},
    {"{s}handpinky2", {"{s}pinky2", "{s}little2"}},
    {"{s}handpinky3", {"{s}pinky3", "{s}little3"}},
};

// The toes of a foot, which the stream has no bone for.
constexpr std::string_view toe_aliases[] = {"{s}toebase", "{s}toes", "{s}toe", "{c}toebase",
                                            "{c}toes",    "{c}toe",  "toe{c}", "toes{c}"};

// Fills in the side marks: with side "left", "{c}thigh" gives "lthigh" and "thigh{c}" gives
// "thighl". A pattern with "{c}" needs a non-empty side, because front() of an empty view is
// undefined. So a row whose bone has no "{s}" must not use "{c}" in its aliases.
std::string expand(std::string_view pattern, std::string_view side) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.substr(i, 3) == "{s}") {
      out += side;
      // Together with the loop's own ++i this passes the three characters of the mark.
      i += 2;
    } else if (pattern.substr(i, 3) == "{c}") {
      out += side.front();
      i += 2;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// Lists the names to try for one bone, best first. The side is found by trial: "leftfoot" equals
// no row expanded with "right", then equals "{s}foot" expanded with "left", and that row's aliases
// are expanded with the same side.
std::vector<std::string> candidates(std::string_view bone) {
  std::vector<std::string> names;
  for (std::string_view side : {"right", "left", ""}) {
    for (const AliasRow& row : alias_rows) {
      const bool sided = row.bone.find("{s}") != std::string_view::npos;
      // The first test skips pairs that do not fit: a sided row with the empty side, or an unsided
      // row with right or left. Without it "hips" would be matched, and its aliases added, once
      // per side.
      if (sided == side.empty() || expand(row.bone, side) != bone) continue;
      for (std::string_view alias : row.aliases) names.push_back(expand(alias, side));
    }
  }
  // The shoulder row lists its own name sixth, behind the collar and clavicle names, and it stays
  // there. Other bones get their own name in front, and a bone without a row has it as the only
  // candidate.
  if (std::find(names.begin(), names.end(), bone) == names.end())
    names.insert(names.begin(), std::string(bone));
  return names;
}

// End sites stay in the list as empty strings, so that index j means the same joint here and in
// clip.joints.
std::vector<std::string> joint_names(const BvhClip& clip) {
  std::vector<std::string> names;
  for (const BvhJoint& joint : clip.joints) names.push_back(normalised_joint_name(joint.name));
  return names;
}

}  // namespace

std::string normalised_joint_name(std::string_view name) {
  // The last colon counts, so "a:b:Hips" gives "hips".
  if (const auto colon = name.rfind(':'); colon != std::string_view::npos)
    name.remove_prefix(colon + 1);
  std::string out;
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Catches the prefix where no colon follows it: "mixamorig_Hips" has become "mixamorighips" by
  // now and ends as "hips".
  if (out.starts_with("mixamorig")) out.erase(0, 9);
  return out;
}

// A foot that has no joint keeps -1. The tree test keeps a toe joint elsewhere in the skeleton
// from being taken for this foot.
std::array<int, core::kBoneCount> match_toes(const BvhClip& clip,
                                             const std::array<int, core::kBoneCount>& match) {
  const std::vector<std::string> names = joint_names(clip);
  std::array<int, core::kBoneCount> toes;
  toes.fill(-1);
  for (std::string_view side : {"right", "left"}) {
    const std::string foot = std::string(side) + "foot";
    for (std::size_t b = 0; b < core::kBoneCount; ++b) {
      if (core::bone_records[b].name != foot || match[b] < 0) continue;
      // The alias order outranks the file order: a "LeftToeBase" below the foot wins over a
      // "LeftToe" that the file lists earlier.
      for (std::string_view alias : toe_aliases) {
        const std::string wanted = expand(alias, side);
        for (std::size_t j = 0; j < names.size() && toes[b] < 0; ++j)
          if (names[j] == wanted && is_below(clip, j, match[b])) toes[b] = static_cast<int>(j);
      }
    }
  }
  return toes;
}

// Each entry of `fixed` must hold a bone index below kBoneCount and a valid index into
// clip.joints, since both are used directly as subscripts.
std::array<int, core::kBoneCount> match_bones(const BvhClip& clip,
                                              const std::vector<FixedMatch>& fixed) {
  const std::vector<std::string> names = joint_names(clip);
  std::vector<bool> taken(clip.joints.size(), false);
  std::array<int, core::kBoneCount> match;
  match.fill(-1);
  // Fixed pairs go in before the search by name, so that no other bone can take their joints by an
  // alias. Two pairs may share a joint.
  for (const auto& [bone, joint] : fixed) {
    match[bone] = joint;
    taken[static_cast<std::size_t>(joint)] = true;
  }
  for (std::size_t b = 0; b < core::kBoneCount; ++b) {
    if (match[b] >= 0) continue;
    // Candidates form the outer loop, so a better name wins wherever its joint stands in the file.
    // With LeftCollar and LeftShoulder present, "leftshoulder" takes LeftCollar and leaves
    // LeftShoulder to "leftarm".
    for (const std::string& wanted : candidates(core::bone_records[b].name)) {
      for (std::size_t j = 0; j < names.size() && match[b] < 0; ++j) {
        if (taken[j] || clip.joints[j].end_site() || names[j] != wanted) continue;
        match[b] = static_cast<int>(j);
        taken[j] = true;
      }
      if (match[b] >= 0) break;
    }
  }
  return match;
}

// Written by hand: a style added to the tables must be named here as well to show up in this text.
std::string_view known_naming_styles() {
  return "CMU and Motion Builder (LeftUpLeg, LeftForeArm, LeftHand), Mixamo "
         "(mixamorig:LeftArm), Unreal (thigh_l, upperarm_l, hand_l), collar style (LeftCollar, "
         "LeftShoulder, LeftElbow, LeftWrist, LeftHip, LeftKnee, LeftAnkle) and short forms "
         "(l_thigh, l_uparm, r_forearm)";
}

}  // namespace orvinta::sim
