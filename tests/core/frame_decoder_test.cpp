// One line to one frame: the whole line must be exactly one JSON value.
#include "core/frame_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "describe_frame.h"

namespace orvinta::core {
namespace {

// One row of the table: a line goes in as raw bytes and a short text comes out, so that a new rule
// of the decoder needs a new row and no new test body.
struct LineCase {
  const char* name;
  // A std::string and not a C string, because a line may hold a NUL byte: nul_byte_after_value is
  // 13 bytes of JSON and a fourteenth that is zero, and a const char* would end before it.
  std::string line;
  const char* frame;  // nullptr: dropped
};

// googletest finds this by argument-dependent lookup and prints the parameter with it; without it
// a failure would show the struct's bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<LineCase> line_cases() {
  return {
      {"face", R"({"type":"bs","values":[1,2.5,-3]})", "F[1,2.5,-3]"},
      {"surrounding_blanks_and_cr", " \t{\"type\":\"bs\",\"values\":[1]} \r", "F[1]"},
      {"other_text_is_body", R"({"type":"Bs","values":[1]})", "B[1]"},
      {"number_type_is_body", R"({"type":0,"values":[1]})", "B[1]"},
      {"null_type_is_body", R"({"type":null})", "B-"},
      {"escaped_key_and_text", R"({"\u0074ype":"\u0062s","values":[1]})", "F[1]"},
      {"key_compared_exactly", R"({"Type":"bs","values":[1]})", nullptr},
      {"values_not_numbers_are_nan", R"({"type":"bs","values":[1,"2",null,true]})",
       "F[1,nan,nan,nan]"},
      {"nested_values_are_nan", R"({"type":"bs","values":[[1],{"a":1}]})", "F[nan,nan]"},
      {"integers_of_every_width",
       R"({"type":"bs","values":[-9223372036854775808,18446744073709551615]})",
       "F[-9.22337e+18,1.84467e+19]"},
      {"integer_beyond_64_bits", R"({"type":"bs","values":[123456789012345678901234567890]})",
       "F[1.23457e+29]"},
      {"overflowing_number_is_nan", R"({"type":"bs","values":[1,1e400,-1E999]})", "F[1,nan,nan]"},
      {"underflow_is_zero", R"({"type":"bs","values":[1e-400]})", "F[0]"},
      // Beside a refused token the line is read again: its other numbers keep their values.
      {"underflow_beside_overflow", R"({"type":"bs","values":[1e-400,-0.0001e-330,1e+400,2]})",
       "F[0,-0,nan,2]"},
      // Doubles end at 1.7976931348623157e308; a decimal past half an ulp beyond overflows.
      {"largest_double_beside_overflow", R"({"type":"bs","values":[1.7976931348623158e308,1e400]})",
       "F[1.79769e+308,nan]"},
      {"rounds_up_to_overflow", R"({"type":"bs","values":[1.7976931348623159e308,2]})", "F[nan,2]"},
      {"long_integer_beside_overflow",
       R"({"type":"bs","values":[123456789012345678901234567890,1e400]})", "F[1.23457e+29,nan]"},
      {"lone_surrogate_is_still_json", R"({"type":"bs","who":"\ud800","values":[1]})", "F[1]"},
      {"lone_surrogate_type_is_body", R"({"type":"\udc00bs","values":[1]})", "B[1]"},
      {"surrogate_pair", R"({"type":"bs","who":"\ud83d\ude00","values":[1]})", "F[1]"},
      {"duplicate_keys_last_wins", R"({"values":[1],"type":"bs","values":[2],"type":"x"})", "B[2]"},
      {"empty_values", R"({"type":"bs","values":[]})", "F[]"},
      {"not_an_object", R"([{"type":"bs"}])", nullptr},
      {"no_type", R"({"values":[1]})", nullptr},
      {"blanks_only", "   ", nullptr},
      {"two_values", R"({"type":"bs"} {"type":"bs"})", nullptr},
      {"trailing_garbage", R"({"type":"bs"}x)", nullptr},
      {"cut_off", R"({"type":"bs","values":[1,)", nullptr},
      {"bad_json_in_unread_key", R"({"type":"bs","x":[01]})", nullptr},
      {"bad_escape", R"({"type":"bs","x":"\q"})", nullptr},
      {"malformed_huge_number", R"({"type":"bs","values":[1e400.5]})", nullptr},
      {"invalid_utf8", "{\"type\":\"bs\",\"x\":\"\xc3\x28\"}", nullptr},
      {"utf8_encoded_surrogate", "{\"type\":\"bs\",\"x\":\"\xed\xa0\x80\"}", nullptr},
      // Refused whatever simdjson's version: later ones skip a leading mark.
      {"byte_order_mark", "\xef\xbb\xbf{\"type\":\"bs\"}", nullptr},
      {"byte_order_mark_before_a_plain_frame", "\xef\xbb\xbf{\"type\":\"bs\",\"values\":[1]}",
       nullptr},
      {"byte_order_mark_after_a_blank", " \xef\xbb\xbf{\"type\":\"bs\"}", nullptr},
      {"byte_order_mark_inside_a_text", "{\"type\":\"bs\",\"who\":\"\xef\xbb\xbf\",\"values\":[1]}",
       "F[1]"},
      // Python's json reads NaN and the infinities; in "values" they are no number.
      {"non_finite_tokens_in_values", R"({"type":"bs","values":[NaN,Infinity,-Infinity,2]})",
       "F[nan,nan,nan,2]"},
      {"non_finite_tokens_in_unread_key", R"({"type":"bs","x":[NaN,{"y":-Infinity}],"values":[1]})",
       "F[1]"},
      {"non_finite_type_is_body", R"({"type":Infinity,"values":[1]})", "B[1]"},
      {"non_finite_text_in_a_string", R"({"type":"bs","who":"NaN Infinity","values":[1]})", "F[1]"},
      {"non_finite_token_as_key", R"({NaN:1,"type":"bs"})", nullptr},
      {"negative_nan", R"({"type":"bs","x":-NaN})", nullptr},
      {"non_finite_token_with_tail", R"({"type":"bs","x":NaNa})", nullptr},
      {"lower_case_infinity", R"({"type":"bs","x":infinity})", nullptr},
      {"non_finite_token_and_a_second_value", R"({"type":"bs","x":NaN} 1)", nullptr},
      {"nul_byte_after_value", std::string("{\"type\":\"bs\"}\0", 14), nullptr},
  };
}

// A number of any size is the double Python's float() makes of what its json
// reads: an integer rounds to the nearest double (ties to even), a huge
// exponent is held rather than wrapped, so every platform gives the same
// frame. Past the doubles' range it is no number, where float() raises.
// The values: python3 -c 'print(float(int("<token>")).hex())' (float() for
// the ones with an exponent).
TEST(frame_decoder, reads_a_number_of_any_size_as_python_does) {
  struct Case {
    std::string token;
    double value;  // NaN: no number
  };
  const std::string zeros(292, '0');
  const Case cases[] = {
      {"-9223372036854775808", -0x1p63},
      {"-9223372036854775809", -0x1p63},
      {"-9223372036854776832", -0x1p63},  // halfway: to the even neighbour
      {"-9223372036854776833", -0x1.0000000000001p63},
      {"-9999999999999999999", -0x1.158e460913d00p63},
      {"9999999999999999999", 0x1.158e460913d00p63},
      {"9007199254740993", 0x1p53},
      {"18446744073709551615", 0x1p64},
      {"18446744073709551616", 0x1p64},
      {"-18446744073709551617", -0x1p64},
      {"18446744073709553664", 0x1p64},
      {"18446744073709553665", 0x1.0000000000001p64},
      {"-18446744073709553665", -0x1.0000000000001p64},
      {"-123456789012345678901234567890", -0x1.8ee90ff6c373ep96},
      {"17976931348623157" + zeros, 0x1.fffffffffffffp1023},
      {"-17976931348623157" + zeros, -0x1.fffffffffffffp1023},
      {"17976931348623159" + zeros, kNotANumber},
      {"-1" + std::string(400, '0'), kNotANumber},
      {"11e2147483647", kNotANumber},
      {"11e9223372036854775807", kNotANumber},
      {"-11e9223372036854775808", kNotANumber},
      {"0.011e2147483648", kNotANumber},
      {"11e-2147483649", 0.0},
      {"-11e-9223372036854775808", -0.0},
      {"1100e-9223372036854775807", 0.0},
  };
  FrameDecoder decoder;
  for (const Case& c : cases) {
    // Alone, and beside a token that makes the whole line be read again.
    for (const std::string tail : {"]}", ",NaN]}"}) {
      const std::string line = R"({"type":"bs","values":[)" + c.token + tail;
      Frame frame;
      const bool decoded = decoder.decode(line, frame) && !frame.values.numbers.empty();
      EXPECT_TRUE(decoded) << c.token << tail << " dropped";
      if (!decoded) continue;
      const double number = frame.values.numbers[0];
      if (std::isnan(c.value)) {
        EXPECT_TRUE(std::isnan(number)) << c.token << " gives " << number;
      } else {
        EXPECT_EQ(number, c.value) << c.token;
        EXPECT_EQ(std::signbit(number), std::signbit(c.value)) << c.token;
      }
    }
  }
}

// Adds nothing of its own; it ties the parameter type to the test's name.
class frame_decoder_line : public testing::TestWithParam<LineCase> {};

// Each row gets a decoder and a frame of its own, so no row depends on what an earlier one left in
// the buffers.
TEST_P(frame_decoder_line, decodes_or_drops) {
  FrameDecoder decoder;
  Frame frame;
  bool ok = decoder.decode(GetParam().line, frame);
  // Must stop the test and not just record a failure: a line wrongly accepted has a null expected
  // text, which the comparison below could not take.
  ASSERT_EQ(ok, GetParam().frame != nullptr);
  if (ok) {
    // Comparing text lets NaN match NaN, which == on doubles never does. It also rounds:
    // 1.7976931348623158e308 shows as 1.79769e+308, so this checks which numbers arrive, not their
    // last bits.
    EXPECT_EQ(samples::describe(frame), GetParam().frame);
  }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(frame_decoder, frame_decoder_line, testing::ValuesIn(line_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// decode() only says yes or no; read_line() also tells why not. A complete JSON value that is no
// frame is NotFrame, even a bare 42, while a line that ends too early or holds nothing is Invalid.
TEST(frame_decoder, tells_a_finished_value_from_broken_bytes) {
  FrameDecoder decoder;
  Frame frame;
  EXPECT_EQ(decoder.read_line(R"({"a":1})", frame), LineStatus::NotFrame);
  EXPECT_EQ(decoder.read_line("42", frame), LineStatus::NotFrame);
  EXPECT_EQ(decoder.read_line(R"({"a":)", frame), LineStatus::Invalid);
  EXPECT_EQ(decoder.read_line(" [1, 2] \r", frame), LineStatus::NotFrame);
  EXPECT_EQ(decoder.read_line("[1, 2", frame), LineStatus::Invalid);
  EXPECT_EQ(decoder.read_line("", frame), LineStatus::Invalid);
  // The array after the mark is complete, yet the mark alone makes the line Invalid.
  EXPECT_EQ(decoder.read_line("\xef\xbb\xbf[1, 2]", frame), LineStatus::Invalid);
}

// The decoder reuses its buffers: a long line then a short one must not see
// the long line's leftovers.
TEST(frame_decoder, short_line_after_long_one) {
  // One decoder for all three lines, since the reuse is what is tested.
  FrameDecoder decoder;
  Frame frame;
  ASSERT_TRUE(decoder.decode(samples::body_line(), frame));
  EXPECT_EQ(frame.values.numbers.size(), 354u);
  ASSERT_TRUE(decoder.decode(R"({"type":"bs","values":[7]})", frame));
  EXPECT_EQ(samples::describe(frame), "F[7]");
  // The missing brace must be noticed although the buffers have held longer, complete lines
  // before.
  EXPECT_FALSE(decoder.decode(R"({"type":"bs")", frame));
}

// A rare long line must not pin the parser's memory for good.
TEST(frame_decoder, gives_back_what_a_long_line_took) {
  FrameDecoder decoder;
  Frame frame;
  ASSERT_TRUE(decoder.decode(samples::body_line(), frame));
  // The baseline is taken after an ordinary body line, so the buffers such a line needs are
  // already counted in it.
  const std::size_t usual = decoder.retained_bytes();
  // 300 << 10 is 307200 bytes of padding, in a key that has no part in the frame.
  std::string long_line = R"({"type":"bs","pad":")" + std::string(300 << 10, 'x') + R"("})";
  ASSERT_TRUE(decoder.decode(long_line, frame));
  // An ordinary line follows before measuring: the memory has to be back by then, not the moment
  // the long line is done.
  ASSERT_TRUE(decoder.decode(samples::body_line(), frame));
  EXPECT_LE(decoder.retained_bytes(), usual);
}

}  // namespace
}  // namespace orvinta::core
