/*
 * Prints the bone and face constants as Markdown tables or Python source, and swaps generated text
 * into a file's contents. section_text() and with_section_text() both find a section through
 * section_span(), using the markers that markers_of() builds from the file's ending and the
 * section's name. The first returns what stands there, the second puts the output of
 * section.text() in its place. Neither touches a file: text comes in and a new string goes out.
 */
#include "protocol_tables.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/face_parts.h"
#include "core/face_weight_tables.h"
#include "core/skeleton_tables.h"

namespace orvinta::docs {
namespace {

// Shortest text that reads back as the same double.
std::string number_text(double value) {
  if (value == 0) return "0";  // also -0
  char text[32];
  // to_chars writes no terminating zero, so the string is cut at the returned end. The shortest
  // form of a double takes at most 24 characters, so 32 are enough.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string code(std::string_view text) {
  return text.empty() ? "(none)" : "`" + std::string(text) + "`";
}

// The first part that lists the index wins; an index in no part gives an empty name and so a blank
// table cell.
std::string_view face_part_name(int index) {
  for (const auto& part : core::face_parts)
    for (int member : part.weight_ids)
      if (member == index) return part.name;
  return "";
}

struct Markers {
  std::string begin, end;
};

Markers markers_of(const GeneratedSection& section) {
  const std::string name(section.name);
  // The begin marker takes in its line feed, so the section starts on the next line. The end
  // marker has a line to itself only if the section's text ends with a line feed, as the
  // generators' text does.
  if (section.file.ends_with(".py")) return {"# begin " + name + "\n", "# end " + name};
  return {"<!-- begin " + name + " -->\n", "<!-- end " + name + " -->"};
}

// Start and end of the text between the markers, or npos.
std::pair<std::size_t, std::size_t> section_span(std::string_view text, const Markers& markers) {
  const auto from = text.find(markers.begin);
  if (from == std::string_view::npos) return {from, from};
  const auto start = from + markers.begin.size();
  // Searched from the section's start, so an end marker further up the file is not taken. Either
  // marker missing leaves npos in the second place, the one the callers test.
  const auto to = text.find(markers.end, start);
  return {to == std::string_view::npos ? to : start, to};
}

}  // namespace
std::string bone_table_markdown() {
  std::string out =
      "| index | bone | parent | host bone | x | y | z | about x | about y | about z |\n"
      "| ---: | --- | --- | --- | ---: | ---: | ---: | ---: | ---: | ---: |\n";
  for (std::size_t b = 0; b < core::kBoneCount; ++b) {
    const core::BoneRecord& bone = core::bone_records[b];
    out += "| " + std::to_string(b) + " | " + code(bone.name) + " | " + code(bone.parent) + " | " +
           code(bone.host_bone) + " |";
    for (std::size_t k = 0; k < core::kBlockSize; ++k)
      out += " " + number_text(core::t_pose_data[b * core::kBlockSize + k]) + " |";
    out += "\n";
  }
  return out;
}

std::string face_table_markdown() {
  std::string out =
      "| index | name | face part |\n"
      "| ---: | --- | --- |\n";
  for (std::size_t k = 0; k < core::kFaceWeightCount; ++k)
    out += "| " + std::to_string(k) + " | " + code(core::face_weight_names[k]) + " | " +
           std::string(face_part_name(static_cast<int>(k))) + " |\n";
  return out;
}

std::string python_bones() {
  std::string out = "BONES = [\n    # name, parent, x, y, z, about x, about y, about z\n";
  for (std::size_t b = 0; b < core::kBoneCount; ++b) {
    const core::BoneRecord& bone = core::bone_records[b];
    out += "    (\"" + std::string(bone.name) + "\", \"" + std::string(bone.parent) + "\"";
    for (std::size_t k = 0; k < core::kBlockSize; ++k)
      out += ", " + number_text(core::t_pose_data[b * core::kBlockSize + k]);
    out += "),\n";
  }
  return out + "]\n";
}

std::string section_text(std::string_view file_text, const GeneratedSection& section) {
  const auto [start, end] = section_span(file_text, markers_of(section));
  if (end == std::string_view::npos) return {};
  return std::string(file_text.substr(start, end - start));
}

std::string with_section_text(std::string_view file_text, const GeneratedSection& section) {
  const auto [start, end] = section_span(file_text, markers_of(section));
  if (end == std::string_view::npos)
    throw std::invalid_argument(std::string(section.file) + " has no markers for '" +
                                std::string(section.name) + "'");
  // Both markers stay in the result, one at the end of the first piece and one at the start of the
  // last, so the section can be found and replaced again.
  return std::string(file_text.substr(0, start)) + section.text() +
         std::string(file_text.substr(end));
}

}  // namespace orvinta::docs
