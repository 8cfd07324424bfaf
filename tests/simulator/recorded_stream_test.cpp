/*
 * Checks how recorded bytes become lines with a kind: classify_line sorts a single line,
 * valid_utf8 judges raw bytes, and split_recording cuts a whole recording and gives each line its
 * kind.
 */
#include "simulator/recorded_stream.h"

#include <gtest/gtest.h>

namespace orvinta::sim {
namespace {

TEST(recorded_stream, classifies_lines_as_a_receiver_reads_them) {
  const struct {
    std::string line;
    LineKind kind;
  } rows[] = {
      {R"({"type":"bs","values":[1,2]})", core::FrameKind::Face},
      {R"({"type":"body","values":[1]})", core::FrameKind::Body},
      {R"({"type":"BS","values":[]})", core::FrameKind::Body},
      {R"({"type":7})", core::FrameKind::Body},
      {R"({"values":[1]})", FaultLine::Malformed},
      {R"([1,2])", FaultLine::Malformed},
      {R"({"type":"bs","values":[1,)", FaultLine::Malformed},
      {"   ", FaultLine::Malformed},
      {"{\"type\":\"bs\",\"x\":\"\xff\"}", FaultLine::BadUtf8},
  };
  // A type of "BS" or 7 still counts as a body frame; an object needs only some type to be a
  // frame. Without one, or when the JSON is cut short, the line is Malformed.
  for (const auto& row : rows) EXPECT_EQ(classify_line(row.line), row.kind) << row.line;
}

TEST(recorded_stream, checks_utf8_strictly) {
  const struct {
    std::string text;
    bool valid;
  } rows[] = {
      {"plain", true},         {"\xc3\xa9", true},
      {"\xe2\x82\xac", true},  {"\xf0\x9f\x98\x80", true},
      {"\xc3", false},         {"\xe2\x82", false},
      {"\xff", false},         {"\xc0\xaf", false},
      {"\xed\xa0\x80", false}, {"\xf4\x90\x80\x80", false},
      {"a\x80", false},
  };
  // Well-formed looking bytes can still be refused: C0 AF is an overlong form, ED A0 80 a
  // surrogate, and F4 90 80 80 lies above U+10FFFF.
  for (const auto& row : rows) EXPECT_EQ(valid_utf8(row.text), row.valid) << row.text;
}

TEST(recorded_stream, splits_at_line_feeds_and_leaves_out_empty_lines) {
  const auto lines = split_recording(
      "{\"type\":\"bs\",\"values\":[0]}\n\n{\"type\":\"body\",\"values\":[0]}\r\nlast");
  // The empty line is gone, and "last" counts although no line feed ends it.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].kind, core::FrameKind::Face);
  EXPECT_EQ(lines[1].text, "{\"type\":\"body\",\"values\":[0]}\r");  // kept as sent
  EXPECT_EQ(lines[1].kind, core::FrameKind::Body);
  EXPECT_EQ(lines[2].kind, FaultLine::Malformed);
}

}  // namespace
}  // namespace orvinta::sim
