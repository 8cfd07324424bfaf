// The tables of the stream's written protocol, printed as Markdown from the
// same constants the plug-in uses, so the document cannot drift from them.
#pragma once

#include <string>
#include <string_view>

#include "settle_times.h"

namespace orvinta::docs {

// One row per bone: index, name, parent, host bone, T-pose position and rotation.
std::string bone_table_markdown();
// One row per face weight index: index, name, face part.
std::string face_table_markdown();

// A generated section sits in a file between two marker lines: a Markdown
// "<!-- begin NAME -->" / "<!-- end NAME -->" pair, or "# begin NAME" /
// "# end NAME" in Python.
struct GeneratedSection {
  std::string_view file;  // relative to the source tree
  std::string_view name;
  std::string (*text)();
};

// The bones as Python tuples (name, parent, x, y, z, about x, about y, about z).
std::string python_bones();

inline constexpr GeneratedSection kGeneratedSections[] = {
    {"docs/protocol.md", "bone-table", bone_table_markdown},
    {"docs/protocol.md", "face-table", face_table_markdown},
    {"docs/protocol.md", "settle-table", settle_table_markdown},
    {"examples/t_pose.py", "t-pose", python_bones},
};

// The text between the section's markers (empty when they are missing), and
// the file's text with that part replaced (throws std::invalid_argument
// when the markers are missing).
std::string section_text(std::string_view file_text, const GeneratedSection& section);
std::string with_section_text(std::string_view file_text, const GeneratedSection& section);

}  // namespace orvinta::docs
