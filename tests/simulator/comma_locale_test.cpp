// The simulator in a session whose C library locale writes a decimal comma:
// it reads BVH files and its options and writes frames as in the C locale.
#include <gtest/gtest.h>

#include <QCommandLineParser>
#include <QFile>
#include <string>
#include <variant>
#include <vector>

#include "comma_locale.h"
#include "simulator/bvh_parser.h"
#include "simulator/bvh_retarget.h"
#include "simulator/command_line.h"
#include "simulator/line_format.h"

namespace orvinta::sim {
namespace {

// A CMU capture, or where assimp-testmodels is missing a small file of the
// same kind, with decimals everywhere.
std::string capture_text() {
  QFile file("/usr/share/assimp/models/BVH/01_01.bvh");
  if (file.open(QIODevice::ReadOnly)) return file.readAll().toStdString();
  return "HIERARCHY\nROOT Hips\n{\n  OFFSET 0.5 0.25 -0.125\n"
         "  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
         "  JOINT LeftUpLeg\n  {\n    OFFSET 9.5 -2.75 0.0\n"
         "    CHANNELS 3 Zrotation Xrotation Yrotation\n"
         "    End Site\n    {\n      OFFSET 0.799 -40.596 1.424\n    }\n  }\n}\n"
         "MOTION\nFrames: 2\nFrame Time: 0.0083333\n"
         "1.5 40.25 2.125 10.5 -20.75 30.125 1.5 2.5 3.5\n"
         "-3.5 44.75 -2.5 0.5 0.25 -0.125 4.5 5.5 6.5\n";
}

std::vector<std::string> played_lines(const std::string& text) {
  const auto parsed = parse_bvh(text);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    ADD_FAILURE() << *error;
    return {};
  }
  std::vector<std::string> lines;
  for (const BodyValues& frame : retarget(std::get<BvhClip>(parsed)).frames)
    lines.push_back(body_line(frame));
  return lines;
}

TEST(comma_locale, a_bvh_capture_plays_the_same_lines) {
  const std::string text = capture_text();
  const std::vector<std::string> c_locale = played_lines(text);
  ASSERT_FALSE(c_locale.empty());
  const test::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << test::kNoCommaLocale;
  EXPECT_EQ(played_lines(text), c_locale);
}

TEST(comma_locale, options_keep_their_decimal_point) {
  const test::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << test::kNoCommaLocale;
  QCommandLineParser parser;
  add_options(parser);
  ASSERT_TRUE(parser.parse({"orvinta-capture-sim", "--body-rate", "29.97", "--fault-split", "0.25"}));
  const auto options = read_options(parser);
  ASSERT_TRUE(std::holds_alternative<SimOptions>(options)) << std::get<QString>(options).toStdString();
  EXPECT_EQ(std::get<SimOptions>(options).body_rate, 29.97);
  EXPECT_EQ(std::get<SimOptions>(options).faults.split, 0.25);
}

}  // namespace
}  // namespace orvinta::sim
