// Cutting data items into lines and frames, with the partial line kept
// between items.
#include "core/stream_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/frame_decoder.h"
#include "describe_frame.h"
#include "sample_frames.h"

namespace orvinta::core {
namespace {

using samples::body_line;
using samples::bytes;
using samples::describe;
using samples::face_line;

// Descriptions are made inside the callback, so no Frame is held after it. The decoder is the
// caller's: what one call leaves unfinished is still there for the next.
std::vector<std::string> feed_all(StreamDecoder& decoder, const std::vector<std::string>& items) {
  std::vector<std::string> seen;
  for (const auto& item : items)
    decoder.feed(bytes(item), [&](const Frame& f) { seen.push_back(describe(f)); });
  return seen;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct ItemsCase {
  const char* name;
  std::vector<std::string> items;
  std::vector<std::string> frames;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw items, which
// can be long or hold invalid UTF-8.
void PrintTo(const ItemsCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string f1 = R"({"type":"bs","values":[1]})";
const std::string f2 = R"({"type":"bs","values":[2]})";

std::vector<ItemsCase> item_cases() {
  std::string body = body_line();
  std::string half = body.substr(0, body.size() / 2);
  std::string third = body.substr(0, body.size() / 3);
  // In the expected text F is type "bs" and B another type. Short lists show their values and long
  // ones a count; "-" means no values, "!" values that are not a list. A whole frame at an item's
  // end is given at once, and the line feed after it does not give it again. A start that never
  // ended gives way to a whole frame in the next item, but a value that did end, such as {"a":1},
  // shares its line with what follows, and that line gives nothing.
  return {
      {"two_face_frames_and_a_body_frame",
       {face_line(0) + face_line(1) + body},
       {"F[n=52]", "F[n=52]", "B[n=354]"}},
      {"no_final_line_feed", {f1 + "\n" + f2}, {"F[1]", "F[2]"}},
      {"cr_lf", {f1 + "\r\n" + f2 + "\r\n"}, {"F[1]", "F[2]"}},
      {"upper_case_and_numeric_types_are_body",
       {R"({"type":"BS","values":[1]})"
        "\n"
        R"({"type":7,"values":[2]})"
        "\n"},
       {"B[1]", "B[2]"}},
      {"malformed_line_between_good_ones",
       {f1 + "\n{\"type\":\"bs\",\n" + f2 + "\n"},
       {"F[1]", "F[2]"}},
      {"blank_and_empty_lines", {"\n\n   \n\t\r\n" + f1 + "\n\n"}, {"F[1]"}},
      {"not_objects_or_without_type", {"[1,2]\n\"bs\"\n{\"values\":[1]}\n" + f1 + "\n"}, {"F[1]"}},
      {"split_across_two_items",
       {half, body.substr(half.size()) + f1 + "\n"},
       {"B[n=354]", "F[1]"}},
      {"split_across_three_items",
       {third, body.substr(third.size(), third.size()), body.substr(2 * third.size())},
       {"B[n=354]"}},
      {"cut_start_then_a_whole_frame", {R"({"type":"bs","val)", f2 + "\n"}, {"F[2]"}},
      {"cut_start_then_a_whole_frame_cut_again",
       {R"({"type":"bs","val)", f2 + "\n" + f1.substr(0, 9), f2 + "\n"},
       {"F[2]", "F[2]"}},
      {"cut_start_then_a_line_that_is_no_frame", {R"({"type":"bs","val)", "[1]\n"}, {}},
      {"lost_piece_between_halves", {f1.substr(0, 10), "garbage" + f2.substr(5) + "\n"}, {}},
      {"complete_frame_without_line_feed_applied_once", {f1, "\n" + f2 + "\n"}, {"F[1]", "F[2]"}},
      {"complete_non_frame_value_then_a_frame_are_one_line", {R"({"a":1})", f1}, {}},
      {"empty_item", {""}, {}},
      {"empty_item_between_halves", {f1.substr(0, 8), "", f1.substr(8) + "\n"}, {"F[1]"}},
      {"invalid_utf8_drops_only_its_line",
       {f1 + "\n{\"type\":\"bs\",\"who\":\"\xff\",\"values\":[9]}\n" + f2 + "\n"},
       {"F[1]", "F[2]"}},
      {"utf8_character_cut_at_item_end",
       {"{\"type\":\"bs\",\"who\":\"Ren\xc3", "\xa9\",\"values\":[3]}\n"},
       {"F[3]"}},
      {"invalid_json_in_a_key_never_read",
       {R"({"type":"bs","values":[1],"extra":[1,]})"
        "\n"
        R"({"type":"bs","values":[2],"x":tru})"
        "\n" +
        f2 + "\n"},
       {"F[2]"}},
      {"two_values_on_one_line", {f1 + " " + f2 + "\n"}, {}},
      {"duplicate_keys_last_wins",
       {R"({"type":"body","values":[1],"type":"bs","values":[2]})"
        "\n"},
       {"F[2]"}},
      {"brace_in_a_string_at_item_end",
       {R"({"type":"bs","who":"a})", R"(\"})",
        R"(","values":[4]})"
        "\n"},
       {"F[4]"}},
      {"escape_cut_at_item_end", {R"({"type":"bs","who":"\)", R"("}","values":[5]})"}, {"F[5]"}},
      {"second_value_after_an_ended_one",
       {R"({"type":"bs","values":[1]} x)", "y}\n" + f2 + "\n"},
       {"F[2]"}},
      {"ended_broken_value_and_a_frame_are_one_line",
       {R"({"type":"bs","x":tru})", " " + f2 + "\n"},
       {}},
      // Only the start of a value that never ended gives way to a frame.
      {"close_without_open_and_a_frame_are_one_line", {"]}", f1 + "\n"}, {}},
      {"blanks_and_a_frame_are_one_line", {" \t", f1 + "\n"}, {"F[1]"}},
      {"values_missing_or_not_array",
       {R"({"type":"bs"})"
        "\n"
        R"({"type":"body","values":5})"
        "\n"},
       {"F-", "B!"}},
  };
}

class stream_decoder_items : public testing::TestWithParam<ItemsCase> {};

TEST_P(stream_decoder_items, gives_frames_in_order) {
  StreamDecoder decoder;
  EXPECT_EQ(feed_all(decoder, GetParam().items), GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(stream_decoder, stream_decoder_items, testing::ValuesIn(item_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A line that is already one value is applied at once and not kept; a cut
// one is kept until a line feed ends it.
TEST(stream_decoder, keeps_only_an_unfinished_tail) {
  StreamDecoder decoder;
  feed_all(decoder, {f1 + "\n" + f2});
  EXPECT_EQ(decoder.partial_size(), 0u);
  feed_all(decoder, {f1 + "\n" + f2.substr(0, 9)});
  // Of this item only the nine bytes after the line feed remain, the start of f2.
  EXPECT_EQ(decoder.partial_size(), 9u);
}

// The list is left open after a comma, so "1]}" completes it as valid JSON. Values are added two
// bytes at a time, so the length may be one byte over the size asked for.
std::string long_face_start(std::size_t bytes) {
  std::string line = R"({"type":"bs","values":[)";
  while (line.size() < bytes) line += "1,";
  return line;
}

// Items of a line that each end as a value could, the line finished only by
// the last one.
std::vector<std::string> unfinished_line_items(std::size_t bytes) {
  std::vector<std::string> items{R"({"type":"bs","values":[6],"pad":[{})"};
  // One piece is 15 bytes, the same as the step: for 200 << 10, 13654 pieces make 204810 bytes, so
  // the line passes the size asked for.
  for (std::size_t sent = 0; sent < bytes; sent += 15) items.push_back(R"(,{"a":"xxxxxx"})");
  items.push_back("]}\n");
  return items;
}

TEST(stream_decoder, long_unfinished_line_gives_its_frame_once_finished) {
  StreamDecoder decoder;
  auto items = unfinished_line_items(200 << 10);
  const std::string last = items.back();
  items.pop_back();
  // The items so far all end in a closing brace, yet none closes the outer object.
  EXPECT_TRUE(feed_all(decoder, items).empty());
  EXPECT_GT(decoder.partial_size(), 200u << 10);
  EXPECT_EQ(feed_all(decoder, {last + f2 + "\n"}), (std::vector<std::string>{"F[6]", "F[2]"}));
}

TEST(stream_decoder, gives_back_what_a_long_line_took) {
  StreamDecoder decoder;
  feed_all(decoder, {body_line()});
  const std::size_t usual = decoder.retained_bytes();
  ASSERT_EQ(feed_all(decoder, unfinished_line_items(300 << 10)).size(), 1u);
  // Another ordinary line brings the decoder back to the situation in which usual was measured, so
  // the two sizes can be compared.
  ASSERT_EQ(feed_all(decoder, {body_line()}).size(), 1u);
  EXPECT_LE(decoder.retained_bytes(), usual);
}

// What a server sent without ending its line, also past the bound where the
// line's bytes are no longer kept.
TEST(stream_decoder, counts_the_bytes_since_the_last_line_feed) {
  // Ten bytes over the bound, so the line is no longer kept while the count must go on: the two
  // bytes of the next item are still added.
  const std::string over_the_bound(StreamDecoder::kMaxPartialLine + 10, 'x');
  const struct {
    std::vector<std::string> items;
    // Counted from the last line feed, even one inside an item: "ab", "c\nde" and "f" give 3, for
    // "de" and "f".
    std::uint64_t bytes;
  } cases[] = {
      {{}, 0},
      {{f1 + "\n"}, 0},
      {{"ab", "cde"}, 5},
      {{"ab", "c\nde", "f"}, 3},
      {{"a\n\n"}, 0},
      {{over_the_bound, "yz"}, over_the_bound.size() + 2},
  };
  for (const auto& c : cases) {
    StreamDecoder decoder;
    feed_all(decoder, c.items);
    EXPECT_EQ(decoder.bytes_since_line_feed(), c.bytes) << c.items.size();
  }
}

// A new link must not finish a line that the old one left cut.
TEST(stream_decoder, reset_forgets_the_kept_part) {
  StreamDecoder decoder;
  // These 12 bytes are {"type":"bs" and the next item would complete them to f1. After the reset
  // the rest of f1 starts a line of its own, which is not JSON and gives no frame.
  feed_all(decoder, {f1.substr(0, 12)});
  decoder.reset();
  EXPECT_EQ(decoder.partial_size(), 0u);
  EXPECT_EQ(feed_all(decoder, {f1.substr(12) + "\n" + f2 + "\n"}),
            std::vector<std::string>{"F[2]"});
}

// A broken line is kept for its reason until its line feed, and no longer.
TEST(stream_decoder, gives_back_a_broken_line_at_its_line_feed) {
  StreamDecoder decoder;
  // The first item ends its outer object but is not valid JSON because of tru. The second only
  // makes the same line longer.
  feed_all(decoder, {R"({"type":"bs","x":tru})", std::string(100 << 10, ' ') + "x"});
  EXPECT_GT(decoder.partial_size(), 100u << 10);
  EXPECT_EQ(feed_all(decoder, {"\n" + f1 + "\n"}), std::vector<std::string>{"F[1]"});
  EXPECT_EQ(decoder.partial_size(), 0u);
  // The bound is not zero: the decoder may hold on to small buffers, but not to the 100 KiB this
  // line took.
  EXPECT_LE(decoder.retained_bytes(), 2 * kKeptBufferBytes);
}

TEST(stream_decoder, joins_a_partial_line_up_to_the_limit) {
  StreamDecoder decoder;
  // The 64 bytes of room leave the closing "1]}" within the limit.
  std::string start = long_face_start(StreamDecoder::kMaxPartialLine - 64);
  auto frames = feed_all(decoder, {start, "1]}\n"});
  ASSERT_EQ(frames.size(), 1u);
  // The number of values depends on the limit, so only the start of the description is compared.
  EXPECT_EQ(frames[0].substr(0, 4), "F[n=");
}

TEST(stream_decoder, drops_a_partial_line_over_the_limit) {
  StreamDecoder decoder;
  std::string start = long_face_start(StreamDecoder::kMaxPartialLine + 64);
  feed_all(decoder, {start});
  EXPECT_EQ(decoder.partial_size(), 0u);
  // The "1]}" still belongs to the dropped line and is passed over up to its line feed; f1 is then
  // read as usual.
  EXPECT_EQ(feed_all(decoder, {"1]}\n" + f1 + "\n"}), std::vector<std::string>{"F[1]"});
}

TEST(stream_decoder, partial_growing_past_the_limit_is_dropped) {
  StreamDecoder decoder;
  // Each item alone is under the limit and only their sum passes it, by at least 15 bytes. The
  // blanks add length without ending the value.
  std::string piece = long_face_start(StreamDecoder::kMaxPartialLine / 2 + 16);
  feed_all(decoder, {piece, std::string(StreamDecoder::kMaxPartialLine / 2, ' ')});
  EXPECT_EQ(decoder.partial_size(), 0u);
}

}  // namespace
}  // namespace orvinta::core
