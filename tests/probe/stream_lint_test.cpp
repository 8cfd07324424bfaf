// The probe's warnings: each mistake warned once, with its evidence, and a
// sound stream warned about nothing.
#include "probe/stream_lint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <set>
#include <span>
#include <sstream>

#include "comma_locale.h"
#include "core/skeleton_tables.h"
#include "core/stream_decoder.h"
#include "sample_frames.h"

namespace orvinta::probe {
namespace {

using core::kBlockSize;

// Returns a fresh copy, so a case can alter its pose without touching the shared table. The values
// lie in blocks of kBlockSize, one block a bone: the offset in the first three, the rotation
// angles after them.
std::vector<double> t_pose() {
  return {core::t_pose_data.begin(), core::t_pose_data.end()};
}

using samples::frame_line;
using samples::utf16;

// One piece of a stream, arriving at `at` seconds; `body_rate` stands for a
// tick, `silent_for` for a look at an open link.
struct Piece {
  double at = 0;
  // May hold part of a line, several lines or nothing; the decoder joins what belongs together.
  std::string bytes;
  std::optional<double> body_rate = std::nullopt;
  std::optional<double> silent_for = std::nullopt;
};

// The expected names are compared in order. The default evidence, an empty string, is found in any
// text, so it checks nothing.
struct LintCase {
  const char* name;
  std::vector<Piece> pieces;
  std::vector<std::string> warnings;
  const char* evidence = "";  // part of the first warning's evidence
};

std::vector<Piece> steady(const std::vector<double>& values, int frames, double from = 0,
                          const char* type = "body") {
  std::vector<Piece> pieces;
  for (int k = 0; k < frames; ++k) pieces.push_back({from + k / 60.0, frame_line(type, values)});
  return pieces;
}

std::vector<Piece> joined(std::vector<Piece> a, const std::vector<Piece>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<LintCase> lint_cases() {
  auto moving = t_pose();
  // Block 14, sixth value: the rotation about z. Turned into radians below, 70 becomes about 1.22,
  // and the radians case expects this bone and axis in its evidence.
  moving[14 * kBlockSize + 5] = 70;  // rightarm raised
  auto radians = moving;
  for (std::size_t i = 0; i < radians.size(); ++i)
    if (i % kBlockSize >= 3) radians[i] *= std::numbers::pi / 180;
  auto millimetres = t_pose(), metres = t_pose();
  // Starts at the second block, so the first bone keeps its values and 58 bones are left to
  // differ. The comma puts both assignments under the one condition.
  for (std::size_t i = kBlockSize; i < millimetres.size(); ++i)
    if (i % kBlockSize < 3) millimetres[i] *= 10, metres[i] /= 100;
  auto legs_swapped = t_pose();  // the left leg's blocks first
  // Exchanges blocks 1 to 3 with blocks 4 to 6. The two ranges must not overlap, and these meet
  // exactly at block 4.
  std::swap_ranges(legs_swapped.begin() + 1 * kBlockSize, legs_swapped.begin() + 4 * kBlockSize,
                   legs_swapped.begin() + 4 * kBlockSize);
  auto foot_and_ring = t_pose();  // rightfoot's block and righthandring2's exchanged
  std::swap_ranges(foot_and_ring.begin() + 3 * kBlockSize, foot_and_ring.begin() + 4 * kBlockSize,
                   foot_and_ring.begin() + 30 * kBlockSize);
  // Some cases depend on how the pieces are cut. The first byte order mark is split after two of
  // its three bytes, so it has to be recognised across two feeds. The burst puts 300 frames at the
  // same 0.25 s, hence a span of 0 s. The stall is looked at twice, at 2.9 s and 3.04 s, and must
  // be reported once, with the later figure.
  return {
      {"sound_stream",
       joined(steady(moving, 120), steady(std::vector<double>(52, 30), 60, 0, "bs")),
       {}},
      {"byte_order_mark",
       {{0, "\xEF\xBB"}, {0, "\xBF" + frame_line("body", moving)}, {0, frame_line("body", moving)}},
       {"byte-order-mark"},
       "the first bytes are EF BB BF; line 2 has none"},
      {"byte_order_mark_on_every_line",
       {{0, "\xEF\xBB\xBF" + frame_line("body", moving)},
        {0, "\xEF\xBB\xBF" + frame_line("body", moving)}},
       {"byte-order-mark"},
       "lines 1 and 2 start with EF BB BF"},
      {"byte_order_mark_on_a_later_line",
       {{0, frame_line("body", moving)}, {0, "\xEF\xBB\xBF" + frame_line("body", moving)}},
       {"byte-order-mark"},
       "line 2 starts with EF BB BF"},
      {"utf16_little_end_first",
       {{0, utf16(frame_line("body", moving) + frame_line("body", moving))}},
       {"utf-16"},
       "line 1 starts with 7B 00 22 00 74 00: every other byte is NUL"},
      {"utf16_big_end_first",
       {{0, utf16(frame_line("body", moving), false)}},
       {"utf-16"},
       "line 1 starts with 00 7B 00 22 00 74"},
      {"radians", steady(radians, 80), {"radians"}, "rightarm, rotation about z"},
      {"radians_in_a_short_stream", steady(radians, 5), {"radians"}, "of 5 body frames"},
      {"millimetres", steady(millimetres, 3), {"t-pose-offsets"}, "58 of 58 bones, most"},
      {"metres", steady(metres, 3), {"t-pose-offsets"}, "58 of 58 bones, most"},
      {"bones_in_another_order",
       steady(foot_and_ring, 3),
       {"t-pose-offsets"},
       "2 of 58 bones differ; block 30 (righthandring2) holds rightfoot's offset (-2.11, -41.9, "
       "-4.377)"},
      {"legs_in_another_order",
       steady(legs_swapped, 3),
       {"t-pose-offsets"},
       "holds leftupleg's offset"},
      {"face_frame_as_type_face",
       steady(std::vector<double>(52, 30), 3, 0, "face"),
       {"face-type"},
       "\"type\":\"face\""},
      {"too_fast", {{0, frame_line("body", moving)}, {1, "", 8000}}, {"frame-rate"}, "8000 body"},
      {"burst_shorter_than_a_second",
       std::vector<Piece>(300, Piece{0.25, frame_line("body", moving)}),
       {"frame-rate"},
       "300 body frames in 0 s"},
      {"gap", joined(steady(moving, 10), steady(moving, 10, 2.0)), {"gaps"}, "for 1.85 s"},
      {"stall_while_the_link_is_open",
       joined(steady(moving, 10), {{0.2, "", std::nullopt, 2.9}, {0.3, "", std::nullopt, 3.04}}),
       {"stall"},
       "no frame for 3.0 s; the link is still open"},
  };
}

struct LintRun {
  std::vector<LintWarning> warnings;
  std::vector<std::string> warned;
};

// Plays the pieces through one decoder and one lint, so a line begun in one piece can end in the
// next and the lint sees the stream as a whole.
LintRun run_lint(const std::vector<Piece>& pieces) {
  LintRun run;
  // The callback writes into run by reference; run is declared before lint and so outlives it.
  StreamLint lint([&](const LintWarning& w) { run.warnings.push_back(w); });
  core::StreamDecoder decoder;
  for (const Piece& piece : pieces) {
    const std::span<const std::uint8_t> bytes{
        reinterpret_cast<const std::uint8_t*>(piece.bytes.data()), piece.bytes.size()};
    // A piece may complete no frame, one or many; all that it completes get the same arrival time.
    decoder.feed(
        bytes, [&](core::Frame& frame) { lint.on_frame(frame, piece.at); },
        [&](const core::Drop& drop) { lint.on_drop(drop); });
    if (piece.body_rate) lint.on_rates(*piece.body_rate, 0);
    if (piece.silent_for) lint.on_silence(*piece.silent_for);
  }
  // Must come before warned() is read, so that whatever is reported at the end of the stream is in
  // both lists.
  lint.finish();
  run.warned = lint.warned();
  return run;
}

class lint : public testing::TestWithParam<LintCase> {};

TEST_P(lint, warns_once_with_the_evidence) {
  // The names bind to LintRun's members in the order they are declared there.
  const auto [warnings, warned] = run_lint(GetParam().pieces);
  EXPECT_EQ(warned, GetParam().warnings);
  // Counts the callbacks as well as the names, so a warning raised twice fails here.
  ASSERT_EQ(warnings.size(), GetParam().warnings.size());
  if (!warnings.empty()) {
    EXPECT_NE(warnings[0].evidence.find(GetParam().evidence), std::string::npos)
        << warnings[0].evidence;
  }
}

// The case name becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(stream_lint, lint, testing::ValuesIn(lint_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A user whose session writes decimal commas reads the same evidence.
TEST(stream_lint, warns_in_the_same_words_in_a_comma_locale) {
  const std::vector<LintCase> cases = lint_cases();  // the streams, written in the C locale
  std::vector<LintRun> c_locale;
  for (const LintCase& c : cases) c_locale.push_back(run_lint(c.pieces));
  // Created after the reference runs above, which would otherwise be made under the comma locale
  // too and prove nothing.
  const test::CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << test::kNoCommaLocale;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const LintRun run = run_lint(cases[i].pieces);
    // Stops the test on a mismatch, because the loop below indexes both lists with the same w.
    ASSERT_EQ(run.warnings.size(), c_locale[i].warnings.size()) << cases[i].name;
    for (std::size_t w = 0; w < run.warnings.size(); ++w) {
      EXPECT_EQ(run.warnings[w].text, c_locale[i].warnings[w].text) << cases[i].name;
      EXPECT_EQ(run.warnings[w].evidence, c_locale[i].warnings[w].evidence) << cases[i].name;
    }
  }
}

// The document's table of warnings names each warning the cases above give.
TEST(stream_lint, document_explains_every_warning) {
  const char* source = std::getenv("ORVINTA_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  // A file that cannot be opened leaves the text empty, and the missing heading then fails the
  // test.
  std::ifstream in(std::string(source) + "/docs/protocol.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string doc = text.str();
  auto at = doc.find("## What `orvinta-probe` warns about");
  ASSERT_NE(at, std::string::npos);
  std::set<std::string> documented;
  // The section ends at the next second-level heading; "###" does not match because of the space.
  // If no heading follows, the length runs past the end and substr stops at the end of the text.
  std::istringstream lines(doc.substr(at, doc.find("\n## ", at + 1) - at));
  // Takes the name between the first two backticks: in "| `gaps` |" it starts at 3, the closing
  // one is at 7, so four characters are kept.
  for (std::string row; std::getline(lines, row);)
    if (row.rfind("| `", 0) == 0) documented.insert(row.substr(3, row.find('`', 3) - 3));
  std::set<std::string> warned;
  for (const auto& c : lint_cases()) warned.insert(c.warnings.begin(), c.warnings.end());
  // Equality works both ways: a warning without a row fails, and so does a row that no case above
  // gives.
  EXPECT_EQ(documented, warned);
}

}  // namespace
}  // namespace orvinta::probe
