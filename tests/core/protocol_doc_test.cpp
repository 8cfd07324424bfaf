// The protocol document's bone and face tables, and the example server's
// T-pose, against the tables the plug-in uses: generated text in step, and
// every cell of the document reading back to the constant.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/drop_reason.h"
#include "core/face_parts.h"
#include "core/face_weight_tables.h"
#include "core/follow_time.h"
#include "core/skeleton_tables.h"
#include "protocol_tables.h"
#include "sample_frames.h"
#include "settle_times.h"

namespace {

using namespace orvinta;

// The root comes from ORVINTA_SOURCE_DIR, or is the working directory when that is unset. A file
// that cannot be opened gives an empty string, not an error. Binary mode keeps the line ends as
// they are stored.
std::string source_file(std::string_view relative) {
  const char* source = std::getenv("ORVINTA_SOURCE_DIR");
  std::ifstream in(std::string(source ? source : ".") + "/" + std::string(relative),
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads the section back from the document, not from the tables. An unknown name gives an empty
// string, which body_rows turns into no rows, so the caller's row count check fails.
std::string document_table(std::string_view name) {
  for (const auto& section : docs::kGeneratedSections)
    if (section.name == name) return docs::section_text(source_file(section.file), section);
  return {};
}

// Cells of the table's body rows, without the header and the rule.
std::vector<std::vector<std::string>> body_rows(const std::string& table) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(table);
  std::string line;
  for (int n = 0; std::getline(lines, line); ++n) {
    if (n < 2) continue;
    std::vector<std::string> cells;
    // Dropping the leading bar puts the first cell at index 0: "| 3 | x |" gives "3" and "x", and
    // the closing bar adds no cell. An empty line here would make substr throw, so the body rows
    // must hold none.
    std::istringstream parts(line.substr(1));
    for (std::string cell; std::getline(parts, cell, '|');) {
      const auto first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
      cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    rows.push_back(cells);
  }
  return rows;
}

// "(none)" stands for an empty name; otherwise one character goes from each end, whatever it is.
// The cell must not be empty, or substr throws.
std::string unquoted(const std::string& cell) {
  return cell == "(none)" ? "" : cell.substr(1, cell.size() - 2);
}

TEST(protocol_doc, generated_sections_are_in_step_with_the_tables) {
  for (const auto& section : docs::kGeneratedSections) {
    const std::string text = source_file(section.file);
    // Stops at a file that gave no text, which would otherwise be reported as stale.
    ASSERT_FALSE(text.empty()) << section.file << " not found";
    EXPECT_EQ(docs::section_text(text, section), section.text())
        << section.file << ", " << section.name
        << " is stale: run orvinta-protocol-tables --update <source dir>";
  }
}

TEST(protocol_doc, bone_rows_read_back_as_the_skeleton_tables) {
  const auto rows = body_rows(document_table("bone-table"));
  ASSERT_EQ(rows.size(), core::kBoneCount);
  for (std::size_t b = 0; b < rows.size(); ++b) {
    const auto& row = rows[b];
    // Four leading cells, the index and three names, then the bone's block of values. The count is
    // checked before cells are read by index.
    ASSERT_EQ(row.size(), 4 + core::kBlockSize) << "row " << b;
    EXPECT_EQ(row[0], std::to_string(b));
    EXPECT_EQ(unquoted(row[1]), core::bone_records[b].name);
    EXPECT_EQ(unquoted(row[2]), core::bone_records[b].parent);
    EXPECT_EQ(unquoted(row[3]), core::bone_records[b].host_bone);
    // The comparison is exact, so a cell rounded to fewer digits than the constant needs fails.
    // Value k of bone b is at b * kBlockSize + k.
    for (std::size_t k = 0; k < core::kBlockSize; ++k)
      EXPECT_EQ(std::strtod(row[4 + k].c_str(), nullptr),
                core::t_pose_data[b * core::kBlockSize + k])
          << core::bone_records[b].name << " value " << k << ": " << row[4 + k];
  }
}

TEST(protocol_doc, face_rows_read_back_as_the_face_weight_tables) {
  const auto rows = body_rows(document_table("face-table"));
  ASSERT_EQ(rows.size(), core::kFaceWeightCount);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(rows[k][0], std::to_string(k));
    EXPECT_EQ(unquoted(rows[k][1]), core::face_weight_names[k]);
    // This cell holds the part's name without quoting. -1 means no part has that name, and the
    // test must stop before it is used as an index.
    const int part = core::face_part_index(rows[k][2]);
    ASSERT_NE(part, -1) << rows[k][2];
    const auto& group = core::face_parts[part].weight_ids;
    EXPECT_NE(std::find(group.begin(), group.end(), static_cast<int>(k)), group.end())
        << rows[k][1] << " is not in the " << rows[k][2] << " group";
  }
}

// The table under the given heading: its lines up to the first blank line.
std::string table_under(const std::string& text, std::string_view heading) {
  // After the second search, at is the line feed before the first line that starts with a bar. The
  // length end - at takes in the last row's line feed, and a table that closes the file runs to
  // its end.
  auto at = text.find(heading);
  if (at == std::string::npos) return {};
  at = text.find("\n|", at);
  if (at == std::string::npos) return {};
  const auto end = text.find("\n\n", at);
  return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at);
}

TEST(protocol_doc, drop_table_names_every_reason_as_the_plug_in_writes_it) {
  using core::DropCause;
  // In the order of the document's rows, since the two are compared by position. The counts and
  // indexes must be those in the document's texts, such as 353 values against 354. WrongCount
  // comes twice, for an exact count and for an upper bound.
  const core::DropReason reasons[] = {
      {DropCause::NotUtf8},
      {DropCause::NotJson},
      {DropCause::NotOneValue},
      {DropCause::NotObject},
      {DropCause::NoType},
      {DropCause::NoValues},
      {DropCause::ValuesNotList},
      {.cause = DropCause::WrongCount, .count = 353, .expected = 354},
      {.cause = DropCause::WrongCount, .count = 53, .expected = 52, .at_most = true},
      {.cause = DropCause::NotNumber, .index = 7, .element = core::DropReason::Element::BodyValue},
      {.cause = DropCause::AngleOutOfRange,
       .index = 10,
       .element = core::DropReason::Element::BodyValue},
      {DropCause::LineTooLong},
      {DropCause::CutOff},
      {DropCause::EndNeverCame},
      {DropCause::StartsInsideFrame},
      {DropCause::Utf16},
      {DropCause::NulByte},
  };
  const auto rows =
      body_rows(table_under(source_file("docs/protocol.md"), "## What the plug-in drops"));
  ASSERT_EQ(rows.size(), std::size(reasons));
  for (std::size_t r = 0; r < rows.size(); ++r)
    EXPECT_EQ(unquoted(rows[r][0]), core::describe(reasons[r])) << "row " << r;
}

// The line sizes the document gives: the T-pose written as the document's
// tables write numbers, and frames with six significant digits.
TEST(protocol_doc, line_sizes_are_as_the_document_says) {
  std::string t_pose = R"({"type":"body","values":[)";
  for (std::size_t i = 0; i < core::kBodyValueCount; ++i) {
    // to_chars without a precision writes the shortest text that reads back to the same value, at
    // most 24 characters for a double, so 32 are enough. It adds no terminating zero, so the
    // string is built from the range.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, core::t_pose_data[i]).ptr;
    t_pose += (i ? "," : "") + std::string(text, end);
  }
  t_pose += "]}\n";
  EXPECT_NEAR(static_cast<double>(t_pose.size()), 1500, 100);
  EXPECT_NEAR(static_cast<double>(samples::body_line().size()), 2600, 100);
  // 52 zeros and 51 commas make 103 characters, and the text around them with its line feed 26:
  // 129 bytes.
  EXPECT_NEAR(static_cast<double>(samples::frame_line("bs", std::vector<double>(52, 0)).size()),
              130, 5);
  EXPECT_LE(samples::face_line().size(), 450u);
  const std::string text = source_file("docs/protocol.md");
  EXPECT_NE(text.find("a body frame is 1.5 KB (the T-pose) to 2.6 KB"), std::string::npos);
  EXPECT_NE(text.find("A face frame is 130 to 450 bytes"), std::string::npos);
}

// The text of the first <tag> after `from` in `text`.
std::string element_after(const std::string& text, std::size_t from, const std::string& tag) {
  // Matches the tag only without attributes. If from is npos, as when a property's name was not
  // found, the search finds nothing and the result is empty.
  const std::string open = "<" + tag + ">", close = "</" + tag + ">";
  const auto start = text.find(open, from);
  if (start == std::string::npos) return {};
  const auto end = text.find(close, start);
  return text.substr(start + open.size(), end - start - open.size());
}

// The slider's layout: no 0, at which the avatar would stand still, and a
// tooltip whose figures are those measured through the frame steps.
TEST(protocol_doc, slider_runs_from_one_to_ten_and_its_tooltip_is_measured) {
  const std::string layout = source_file("bridge/panel/OrvintaMoCap.ui");
  const auto slider = layout.find("name=\"qtSlider\"");
  ASSERT_NE(slider, std::string::npos);
  // Searching from the slider's name passes over widgets that come before it in the layout and may
  // have properties of the same name.
  const auto property = [&](const char* name, const char* tag) {
    return element_after(layout, layout.find(std::string("name=\"") + name + "\"", slider), tag);
  };
  EXPECT_EQ(property("minimum", "number"), "1");
  EXPECT_EQ(property("maximum", "number"), "10");
  EXPECT_EQ(property("toolTip", "string"), docs::slider_tooltip());
  const auto times = docs::measured_settle_times();
  EXPECT_EQ(times.back().frames, 1) << "at 10 a frame passes unchanged";
  // Equal counts pass: two neighbouring slider values may need the same number of frames.
  for (std::size_t k = 1; k < times.size(); ++k)
    EXPECT_LE(times[k].frames, times[k - 1].frames) << "a higher value follows sooner";
  // The panel tells the time from the filter's formula: it must agree with
  // the frame steps themselves.
  for (const auto& t : times)
    EXPECT_EQ(core::frames_to_follow(t.slider / 10.0), t.frames) << "slider " << t.slider;
}

}  // namespace
