/*
 * Reads a user's bone map and resolves its joint names against a clip. read_bone_map() checks what
 * the text alone can show: the form of each line, the bone names and that no bone is mapped twice.
 * joints_of() then looks up the joints, and uses the line number kept in each entry to point back
 * into the map. Both stop at the first fault and return a message in place of the result.
 */
#include "simulator/bone_map.h"

#include "core/skeleton_tables.h"
#include "simulator/bone_aliases.h"

namespace orvinta::sim {
namespace {

// A '\r' is dropped at the end only, which is where lines ending in "\r\n" leave it.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::string line_error(std::size_t line, const std::string& message) {
  return "line " + std::to_string(line) + ": " + message;
}

}  // namespace

std::variant<BoneMap, std::string> read_bone_map(std::string_view text) {
  BoneMap map;
  // The line that mapped each bone. 0 can stand for "not yet" because line numbers start at 1.
  std::vector<std::size_t> mapped_on(core::kBoneCount, 0);
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its newline; the rest of the text is then consumed, which ends the
    // loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    // The comment is cut off before anything else is looked at, so a joint name cannot contain
    // '#'.
    line = trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    // Splitting at the last '=' lets a joint name hold one: "a=b = hips" maps joint "a=b".
    const std::size_t equals = line.rfind('=');
    if (equals == std::string_view::npos)
      return line_error(number, "expected 'joint = bone', found '" + std::string(line) + "'");
    const std::string joint(trimmed(line.substr(0, equals)));
    const std::string bone_name(trimmed(line.substr(equals + 1)));
    if (joint.empty()) return line_error(number, "no joint name before '='");
    const std::size_t bone = core::bone_index(bone_name);
    if (bone >= core::kBoneCount)
      return line_error(number, "'" + bone_name +
                                    "' is not one of the stream's bones (hips, spine, leftupleg, "
                                    "leftarm, ...; --help lists them all)");
    if (mapped_on[bone])
      return line_error(number, "bone '" + bone_name + "' is mapped already on line " +
                                    std::to_string(mapped_on[bone]));
    mapped_on[bone] = number;
    map.push_back({joint, bone, number});
  }
  return map;
}

// Element i of the result belongs to entry i of the map. If several joints have the same
// normalised name, the first in the file is taken.
std::variant<std::vector<int>, std::string> joints_of(const BoneMap& map, const BvhClip& clip) {
  std::vector<int> joints;
  for (const BoneMapEntry& entry : map) {
    const std::string wanted = normalised_joint_name(entry.joint);
    int found = -1;
    for (std::size_t j = 0; j < clip.joints.size() && found < 0; ++j)
      if (!clip.joints[j].end_site() && normalised_joint_name(clip.joints[j].name) == wanted)
        found = static_cast<int>(j);
    if (found < 0) return line_error(entry.line, "the capture has no joint '" + entry.joint + "'");
    joints.push_back(found);
  }
  return joints;
}

std::string bone_map_help() {
  std::string text =
      "A bone map (--bone-map) is a text file with one 'joint = bone' a line: the joint as\n"
      "the BVH file names it (case and separators ignored), the bone one of the stream's;\n"
      "'#' starts a comment. Bones left out are matched by name as usual. Example:\n"
      "  Bip01 Pelvis = hips\n  Bip01 L Thigh = leftupleg\n"
      "The stream's bones:\n ";
  std::size_t column = 1;
  for (const auto& record : core::bone_records) {
    // Wraps before a name that would pass 78 columns: at column 70 an eight-letter name and its
    // blank make 79, so it starts a new line.
    if (column + record.name.size() + 1 > 78) {
      text += "\n ";
      column = 1;
    }
    text += " " + std::string(record.name);
    column += record.name.size() + 1;
  }
  return text + "\n";
}

}  // namespace orvinta::sim
