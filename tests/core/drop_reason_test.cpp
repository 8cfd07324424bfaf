// Why the stream decoder dropped a line, with the line's number, and what is
// wrong with the values of a frame that a face or body step refused.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/frame_faults.h"
#include "core/stream_decoder.h"
#include "sample_frames.h"

namespace orvinta::core {
namespace {

using samples::bytes;
using samples::utf16;

// Feeds byte strings to a StreamDecoder item by item and compares the drops it reports, as text,
// with what is expected. An item stands for one piece of the stream and may hold several lines or
// part of one, so a decoder carries its line count and unfinished line from one feed to the next.
// Each stream case therefore starts with a new decoder, and its items go in strictly in order.
// Some tests also call finish, which judges a line still open at the end. The last part needs no
// decoder: it hands ready-made FrameValues to the body and face checks and compares the reason
// each gives.
struct DropCase {
  const char* name;
  std::vector<std::string> items;
  std::vector<std::string> drops;  // "line N: reason"
  long frames = 0;
};

// GoogleTest finds this by the type of its argument and prints the case by name in a failure, not
// as raw bytes.
void PrintTo(const DropCase& c, std::ostream* os) {
  *os << c.name;
}

// It has no line feed, so a case decides for itself whether the line ends, is cut or runs into the
// next value.
const std::string good = R"({"type":"bs","values":[1]})";

// Built by count because a "\0" literal converted to a string stops at its first NUL and would
// come out empty.
const std::string nul(1, '\0');

std::vector<DropCase> drop_cases() {
  // The line comes with its line feed, which is why the first row can put another frame straight
  // after it and still count three.
  const std::string body = samples::body_line();
  return {
      {"good_lines_drop_nothing", {good + "\n" + body + good + "\r\n"}, {}, 3},
      {"not_utf8", {good + "\n{\"type\":\"bs\",\"w\xe9\":1}\n"}, {"line 2: not valid UTF-8"}, 1},
      {"not_json",
       {"{'type':'bs'}\n{\"type\":\"bs\",}\n{\"type\":\"bs\",\"values\":[NaN,]}\n"},
       {"line 1: not JSON", "line 2: not JSON", "line 3: not JSON"}},
      {"two_frames_without_a_line_feed",
       {good + good + "\n" + "1 2\n"},
       {"line 1: not exactly one value", "line 2: not exactly one value"}},
      {"only_blanks", {" \r\n"}, {"line 1: not exactly one value"}},
      {"empty_lines_are_counted_not_dropped",
       {"\n\n\r\n[1,2]\n"},
       {"line 3: not exactly one value", "line 4: not an object"}},
      {"not_an_object",
       {"\"bs\"\n[" + good + "]\n"},
       {"line 1: not an object", "line 2: not an object"}},
      {"no_type",
       {R"({"values":[1],"Type":"bs"})"
        "\n"},
       {"line 1: no \"type\""}},
      {"cut_line_reports_the_whole_line",
       {R"({"type":"bs","values":[1)", "]\n"},
       {"line 1: not JSON"}},
      {"second_frame_cut_by_the_item_end",
       {good + R"({"type":"b)", "s\"}\n"},
       {"line 1: not exactly one value"}},
      {"ended_value_that_is_not_a_frame",
       {"[1]", "\n" + good + "\n"},
       {"line 1: not an object"},
       1},
      {"close_without_open_then_a_frame_is_one_line",
       {"]}", good + "\n"},
       {"line 1: starts inside a frame: data lost before it reached the plug-in"}},
      {"pieces_are_one_line",
       {good.substr(0, 10), "garbage" + good.substr(5) + "\n"},
       {"line 1: not JSON"}},
      {"item_lost_after_a_whole_line",
       {good + "\n", body.substr(body.size() / 2), good + "\n"},
       {"line 2: starts inside a frame: data lost before it reached the plug-in"},
       2},
      // Nothing tells the plug-in that bytes were lost between the items.
      {"frame_start_and_another_frames_tail_are_one_line",
       {body.substr(0, 100), body.substr(body.size() - 40) + good + "\n"},
       {"line 1: not JSON"},
       1},
      {"frame_start_whose_end_never_came",
       {R"({"type":"bs","val)", good + "\n" + good + "\n"},
       {"line 1: cut off: its end never came"},
       2},
      {"broken_start_is_judged_with_the_frame_after_it",
       {R"({"type":"bs",])", good + "\n"},
       {"line 1: not JSON"}},
      {"utf16_little_end_first",
       {utf16(good + "\n" + good + "\n")},
       {"line 1: UTF-16 text, not UTF-8", "line 2: UTF-16 text, not UTF-8"}},
      {"utf16_big_end_first",
       {utf16(good + "\n" + good + "\n", false)},
       {"line 1: UTF-16 text, not UTF-8", "line 2: UTF-16 text, not UTF-8"}},
      {"utf16_with_its_byte_order_mark",
       {"\xff\xfe" + utf16(good) + "\n"},
       {"line 1: UTF-16 text, not UTF-8"}},
      {"nul_byte_first_or_inside",
       {nul + good + "\n" + good.substr(0, 5) + nul + good.substr(5) + "\n" + nul + "\n" + good},
       {"line 1: a NUL byte", "line 2: a NUL byte", "line 3: a NUL byte"},
       1},
      {"bad_first_value_then_more", {"{\"a\":\"\xe9\"} {", "}\n"}, {"line 1: not valid UTF-8"}},
      {"close_without_open", {"]", "\n"}, {"line 1: not JSON"}},
      // Whatever simdjson's version, and however many values follow the mark.
      {"byte_order_mark_is_not_json",
       {"\xef\xbb\xbf" + good + "\n\xef\xbb\xbf" + good + good + "\n" + good + "\n"},
       {"line 1: not JSON", "line 2: not JSON"},
       1},
      {"bytes_after_the_object_drop_the_line",
       {good + "}\n" + good + " {}\n"},
       {"line 1: not JSON", "line 2: not exactly one value"}},
      {"bytes_after_an_object_cut_off_by_tcp_are_ignored", {good, "}\n"}, {}, 1},
      {"line_over_a_mebibyte",
       {"{\"type\":\"bs\",\"pad\":\"" + std::string(StreamDecoder::kMaxPartialLine, 'x'),
        "\"}\n" + good + "\n"},
       {"line 1: line over 1 MiB"},
       1},
  };
}

class dropped_line : public testing::TestWithParam<DropCase> {};

// Without a call to finish, a tail left open at the end of the items goes unreported here; only
// what feed itself decides is compared.
TEST_P(dropped_line, reports_each_dropped_line_once_with_its_number) {
  // One decoder takes all items of the case, since a line cut between two items is joined only
  // inside the same decoder.
  StreamDecoder decoder;
  std::vector<std::string> drops;
  long frames = 0;
  for (const auto& item : GetParam().items)
    decoder.feed(
        bytes(item), [&](Frame&) { ++frames; },
        [&](const Drop& drop) { drops.push_back(describe(drop)); });
  // Comparing the whole list also catches a line reported twice, or reasons that come in the wrong
  // order.
  EXPECT_EQ(drops, GetParam().drops);
  EXPECT_EQ(frames, GetParam().frames);
}

// GoogleTest builds the test's name from this text, so case names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(drop_reason, dropped_line, testing::ValuesIn(drop_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs the items through a new decoder and then ends the stream, so the result holds the drops of
// feed followed by those of finish. Frames are ignored: a caller that cares about them must count
// them itself.
std::vector<std::string> drops_of(const std::vector<std::string>& items) {
  StreamDecoder decoder;
  std::vector<std::string> drops;
  auto on_drop = [&](const Drop& drop) { drops.push_back(describe(drop)); };
  for (const auto& item : items)
    decoder.feed(
        bytes(item), [](Frame&) {}, on_drop);
  decoder.finish(on_drop);
  return drops;
}

// TCP cuts a server's writes anywhere: a bad line cut into two or three items
// gets the reason it gets whole, and the line after it is not touched.
TEST(drop_reason, a_line_cut_anywhere_gets_the_reason_it_gets_whole) {
  // None has its line feed yet; it is added with the line that follows. The fourth holds a
  // two-byte character and then a lone byte, so some cuts fall inside a character. Several end in
  // a whole good frame, so a cut can leave an item that starts with a frame although the line as a
  // whole is bad.
  const std::string bad_lines[] = {
      "{'type':'bs'}",
      R"({"type":"bs","values":[1,2,})",
      R"({"type":"bs","values":[NaN,]})",
      "{\"type\":\"bs\",\"w\xc3\xa9\xe9\":1}",
      R"({"a":1} {"b":2})",
      "[1] x",
      "[1,2,3]",
      R"({"values":[1]})",
      "\xef\xbb\xbf" + good,
      R"({"type":"bs","x":tru} )" + good,
      R"("values":[1]]})",
      "]}" + good,
      "{]",
      " \t\r",
      nul + good,
      utf16(good),
  };
  for (const std::string& line : bad_lines) {
    // The line feed travels with the last item, so that item is never empty, and the good line
    // behind it must add no drop of its own.
    const std::string next = "\n" + good + "\n";
    const auto whole = drops_of({line + next});
    // Exactly one drop is required first; otherwise two empty lists would compare equal below and
    // prove nothing.
    ASSERT_EQ(whole.size(), 1u) << line;
    // Tries each pair of cuts with 1 <= first <= second <= size. Equal cuts make the middle item
    // empty, and a cut at the full size puts the line feed in a later item. For "{]" the pairs are
    // (1,1), (1,2) and (2,2).
    for (std::size_t first = 1; first <= line.size(); ++first)
      for (std::size_t second = first; second <= line.size(); ++second) {
        const auto cut = drops_of({line.substr(0, first), line.substr(first, second - first),
                                   line.substr(second) + next});
        // Stops at the first difference, because one fault could otherwise fail thousands of cuts.
        ASSERT_EQ(cut, whole) << line << " cut at " << first << " and " << second;
      }
  }
}

// TCP may end an item anywhere inside a frame; when the rest of that frame
// never comes and the next item starts with a whole frame, that frame is
// applied and the start is dropped on its own.
TEST(drop_reason, whole_frame_after_a_frame_cut_anywhere_is_applied) {
  // Both lines end in a line feed; the table takes it off with size() - 1, so no cut can leave a
  // start that is already ended.
  const std::string face = samples::face_line(), body = samples::body_line();
  const struct {
    const char* name;
    std::string cut, whole;  // each without its line feed
  } cases[] = {
      {"face_then_face", face.substr(0, face.size() - 1), face.substr(0, face.size() - 1)},
      {"face_then_body", face.substr(0, face.size() - 1), body.substr(0, body.size() - 1)},
      {"body_then_face", body.substr(0, body.size() - 1), face.substr(0, face.size() - 1)},
      {"body_then_body", body.substr(0, body.size() - 1), body.substr(0, body.size() - 1)},
  };
  // The cut runs from 1 to size() - 1, so the start is never empty and never the whole frame,
  // which would be applied at once.
  for (const auto& c : cases)
    for (std::size_t at = 1; at < c.cut.size(); ++at) {
      StreamDecoder decoder;
      std::vector<std::string> drops, drop_texts, frames;
      // The first item must yield neither a frame nor a drop yet. Its callbacks write to the same
      // lists as the second feed's, so anything reported too early breaks the comparisons below.
      decoder.feed(
          bytes(c.cut.substr(0, at)), [&](Frame& frame) { frames.emplace_back(frame.text); },
          [&](const Drop& drop) { drops.push_back(describe(drop)); });
      decoder.feed(
          bytes(c.whole + "\n"), [&](Frame& frame) { frames.emplace_back(frame.text); },
          [&](const Drop& drop) {
            // Only the second feed collects the dropped text, since only the arrival of the next
            // frame shows that the start was lost.
            drops.push_back(describe(drop));
            drop_texts.emplace_back(drop.text);
          });
      ASSERT_EQ(frames, std::vector<std::string>{c.whole}) << c.name << " cut at " << at;
      ASSERT_EQ(drops, std::vector<std::string>{"line 1: cut off: its end never came"})
          << c.name << " cut at " << at;
      // The text must hold the lost start alone, without a byte of the frame after it, and no more
      // than kDropTextBytes of it.
      ASSERT_EQ(drop_texts, std::vector<std::string>{c.cut.substr(0, std::min(at, kDropTextBytes))})
          << c.name << " cut at " << at;
    }
}

// A server that never ends its lines hears of it when a line passes the bound,
// not when the link closes; the line feed that finally comes starts clean.
TEST(drop_reason, line_past_the_bound_is_reported_at_once) {
  const std::string frame = samples::body_line(), face = samples::face_line();
  // A tick's two frames in one write, the line feeds left out.
  const std::string without_line_feed =
      frame.substr(0, frame.size() - 1) + face.substr(0, face.size() - 1);
  StreamDecoder decoder;
  std::vector<std::string> drops;
  long frames = 0;
  auto feed = [&](const std::string& item) {
    decoder.feed(
        bytes(item), [&](Frame&) { ++frames; },
        [&](const Drop& drop) { drops.push_back(describe(drop)); });
  };
  std::size_t sent = 0;
  feed(good + "\n");
  while (sent <= StreamDecoder::kMaxPartialLine) {
    feed(without_line_feed);
    sent += without_line_feed.size();
    // Checked after each item: no drop while the sum is at or below the bound, and a drop with the
    // very item that takes it above.
    EXPECT_EQ(drops.empty(), sent <= StreamDecoder::kMaxPartialLine) << sent;
  }
  // These items still belong to the line already reported, so they must neither add a drop nor be
  // stored.
  for (int more = 0; more < 400; ++more) feed(without_line_feed);  // a second MiB
  EXPECT_EQ(drops, std::vector<std::string>{"line 2: line over 1 MiB"});
  EXPECT_EQ(decoder.partial_size(), 0u);
  // The line, the numbers and the frame decoder's copy, each held to the bound.
  EXPECT_LE(decoder.retained_bytes(), 3 * kKeptBufferBytes);
  // The first part and its line feed end the overlong line; the body frame behind it is a line of
  // its own and must be applied.
  feed(without_line_feed + "\n" + frame);
  // The two are the good frame at the start and the body frame just fed; nothing inside the
  // overlong line counts.
  EXPECT_EQ(frames, 2) << "the line after it is read";
  EXPECT_EQ(drops.size(), 1u);
  // Ending the stream must not report the overlong line a second time.
  decoder.finish([&](const Drop& drop) { drops.push_back(describe(drop)); });
  EXPECT_EQ(drops.size(), 1u);
}

// The bound holds for a line whatever the items: whole in one, or finished by
// the item that passes it.
TEST(drop_reason, line_over_the_bound_is_dropped_however_it_came) {
  // The padding alone is as long as the bound, so the rest takes the line over it. It has a type
  // and values and is sound JSON, which leaves its length as the only reason to drop it.
  const std::string line = R"({"type":"bs","pad":")" +
                           std::string(StreamDecoder::kMaxPartialLine, 'x') + R"(","values":[1]})";
  const std::vector<std::string> expected{"line 1: line over 1 MiB"};
  EXPECT_EQ(drops_of({line + "\n"}), expected);
  // The first 100 bytes wait as an unfinished line, and the second item passes the bound and ends
  // the line at once.
  EXPECT_EQ(drops_of({line.substr(0, 100), line.substr(100) + "\n"}), expected);
}

TEST(drop_reason, report_holds_the_start_of_the_line) {
  StreamDecoder decoder;
  // The line is 1002 bytes long; only the text handed over is compared, not the reason.
  const std::string line = "[" + std::string(1000, '7') + "]";
  std::string text;
  decoder.feed(
      bytes(line + "\n"), [](Frame&) {}, [&](const Drop& drop) { text = drop.text; });
  EXPECT_EQ(text, line.substr(0, kDropTextBytes));
}

TEST(drop_reason, frames_know_their_line) {
  StreamDecoder decoder;
  std::vector<std::uint64_t> lines;
  std::vector<std::string> texts;
  // The text is copied inside the callback, so the later comparison does not depend on the frame
  // or the decoder's buffers.
  auto on_frame = [&](Frame& f) {
    lines.push_back(f.line);
    texts.emplace_back(f.text);
  };
  decoder.feed(bytes("\n" + good + "\nx\n" + good.substr(0, 9)), on_frame);
  decoder.feed(bytes(good.substr(9) + "\n"), on_frame);
  EXPECT_EQ(lines, (std::vector<std::uint64_t>{2, 4}));
  EXPECT_EQ(texts, (std::vector<std::string>{good, good}));
  decoder.reset();
  decoder.feed(bytes(good + "\n"), on_frame);
  EXPECT_EQ(lines.back(), 1u);
}

TEST(drop_reason, end_of_stream_reports_a_line_without_its_line_feed) {
  struct Case {
    std::string tail;
    std::vector<std::string> drops;
  };
  const Case cases[] = {
      {R"({"type":"bs","val)", {"line 2: no line feed before the link closed"}},
      {"[1,", {"line 2: no line feed before the link closed"}},
      {good, {}},  // a whole value was applied without waiting for its line feed
      {" \r", {}},
      {"{]", {"line 2: not JSON"}},
  };
  for (const auto& c : cases) {
    StreamDecoder decoder;
    std::vector<std::string> drops;
    // The same callback serves feed and finish, so the test does not care which of the two reports
    // the tail.
    auto on_drop = [&](const Drop& drop) { drops.push_back(describe(drop)); };
    decoder.feed(
        bytes(good + "\n" + c.tail), [](Frame&) {}, on_drop);
    decoder.finish(on_drop);
    EXPECT_EQ(drops, c.drops) << c.tail;
    EXPECT_EQ(decoder.partial_size(), 0u);
  }
}

// The same values go to both checks: body and face hold the text expected from each, so one row
// shows both answers.
struct ValuesCase {
  const char* name;
  FrameValues values;
  std::string body;  // "" when nothing is wrong
  std::string face;
};

// Starts from a good body so that the changed number is the only thing that can be wrong. The
// index must lie below the 354 numbers, as it is not checked.
std::vector<double> body_numbers_with(std::size_t index, double value) {
  auto numbers = samples::body_values();
  numbers[index] = value;
  return numbers;
}

TEST(frame_faults, names_what_is_wrong_with_the_values) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The rows also fix the order of the checks: presence, then list, then count, then the numbers.
  // A NaN at index 7 is named by the body check, but the face check stops at the count of 354. The
  // value 1e39 lies beyond the largest float, about 3.4e38: it is refused as an angle and accepted
  // as a position.
  const ValuesCase cases[] = {
      {"no_values", {false, false, {}}, "no \"values\"", "no \"values\""},
      {"not_a_list", {true, false, {}}, "\"values\" not a list", "\"values\" not a list"},
      {"body_one_short",
       {true, true, std::vector<double>(353, 0.0)},
       "353 values, 354 expected",
       "353 values, at most 52 expected"},
      {"good_body", {true, true, samples::body_values()}, "", "354 values, at most 52 expected"},
      {"good_face", {true, true, samples::face_values()}, "52 values, 354 expected", ""},
      {"fewer_face_weights", {true, true, {1, 2, 3}}, "3 values, 354 expected", ""},
      {"face_weight_not_a_number",
       {true, true, {1, 2, nan}},
       "3 values, 354 expected",
       "not a number at index 2 (eyeLookInLeft)"},
      {"position_not_a_number",
       {true, true, body_numbers_with(7, nan)},
       "not a number at index 7 (rightupleg, position y)",
       "354 values, at most 52 expected"},
      {"angle_beyond_a_float",
       {true, true, body_numbers_with(10, 1e39)},
       "angle out of range at index 10 (rightupleg, rotation about y)",
       "354 values, at most 52 expected"},
      {"position_beyond_a_float_is_fine",
       {true, true, body_numbers_with(6, 1e39)},
       "",
       "354 values, at most 52 expected"},
  };
  // No reason becomes the empty text, which is how the table writes values that pass.
  auto text = [](const std::optional<DropReason>& reason) {
    return reason ? describe(*reason) : std::string();
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text(body_values_fault(c.values)), c.body) << c.name;
    EXPECT_EQ(text(face_values_fault(c.values, core::kFaceWeightCount)), c.face) << c.name;
  }
}

}  // namespace
}  // namespace orvinta::core
