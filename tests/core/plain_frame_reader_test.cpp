// The quick reader must give exactly what simdjson's full parse gives, to the
// bit, for every line it takes, and leave to the full parse what it cannot.
#include "core/plain_frame_reader.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sample_frames.h"

namespace orvinta::core {
namespace {

// What the full parse makes of a line, kept in plain values so that it outlives the parser.
struct Reference {
  FrameKind kind;
  std::vector<double> numbers;
};

// The full parse of a line in the quick reader's layout (one "type", one
// array of numbers in "values"), as the frame decoder reads it.
std::optional<Reference> full_parse(const std::string& line) {
  // Declared before the elements and kept until the return: they point into the parser's memory,
  // as does `type`.
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  // get() returns an error code that is nonzero on failure, so a true condition means the line was
  // refused.
  if (parser.parse(line).get(root)) return std::nullopt;
  std::string_view type;
  simdjson::dom::array values;
  // A missing key, a root that is no object and a value of another type all end up here as an
  // error.
  if (root["type"].get_string().get(type) || root["values"].get_array().get(values))
    return std::nullopt;
  Reference out{type == "bs" ? FrameKind::Face : FrameKind::Body, {}};
  for (auto element : values) {
    double number;
    // Integers are converted to double as well; a text, null or nested array refuses the line.
    if (element.get_double().get(number)) return std::nullopt;
    out.numbers.push_back(number);
  }
  return out;
}

// Empty when the quick reader and the full parse agree on every bit.
std::string disagreement(const std::string& line) {
  FrameKind kind{};
  FrameValues values;
  // A line the reader leaves alone counts as agreement. A reader that took nothing would therefore
  // pass, which is why the table also states what must be taken.
  if (!read_plain_frame(line, kind, values)) return {};
  const auto reference = full_parse(line);
  if (!reference) return "taken, but the full parse refuses it";
  if (!values.present || !values.is_array) return "values not marked as an array";
  if (kind != reference->kind) return "other kind";
  // Checked before the loop, which indexes both lists with the same i.
  if (values.numbers.size() != reference->numbers.size()) return "other count";
  // Bits are compared because == holds 0.0 and -0.0 to be equal. "-0" is an integer and must give
  // plain zero, while "-0.0" must keep its sign bit.
  for (std::size_t i = 0; i < values.numbers.size(); ++i)
    if (std::bit_cast<std::uint64_t>(values.numbers[i]) !=
        std::bit_cast<std::uint64_t>(reference->numbers[i])) {
      char text[96];
      // %a writes the double exactly in hexadecimal, so two neighbours that differ in the last bit
      // look different in the message.
      std::snprintf(text, sizeof text, "number %zu: %a, full parse %a", i, values.numbers[i],
                    reference->numbers[i]);
      return text;
    }
  return {};
}

// Asks only whether the reader accepts the line; what it read is dropped here and checked by
// disagreement().
bool taken(const std::string& line) {
  FrameKind kind{};
  FrameValues values;
  return read_plain_frame(line, kind, values);
}

// The text goes between the brackets as it is, so it may be several values or broken JSON, such as
// "1,null" or "1.".
std::string body_with(const std::string& number) {
  return R"({"type":"body","values":[)" + number + "]}";
}

struct ReaderCase {
  const char* name;
  std::string line;
  // False does not mean bad JSON: a nineteen-digit integer is valid, but is left to the full
  // parse.
  bool taken;
};

void PrintTo(const ReaderCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<ReaderCase> reader_cases() {
  return {
      {"sample_body", samples::body_line(3), true},
      {"sample_face", samples::face_line(3), true},
      {"python_json_blanks", "{\"type\": \"bs\", \"values\": [1.5, -2, 0.25]} \r", true},
      {"blanks_everywhere", " {\t\"values\" :[ 1 ,2 ] , \"type\":\"x\"}  ", true},
      {"empty_values", R"({"type":"bs","values":[ ]})", true},
      {"other_type_text_is_body", R"({"type":"Bs","values":[1]})", true},
      {"integer_minus_zero_is_zero", body_with("-0"), true},
      {"fraction_minus_zero_keeps_its_sign", body_with("-0.0,-0e3"), true},
      {"exact_range_ends", body_with("1e22,1e-22,9007199254740992,-9007199254740992"), true},
      {"exponent_forms", body_with("1E+2,25e-1,0.5e1,1e-0005,123456789012345e-7"), true},
      {"many_fraction_digits", body_with("0.1234567890123456"), true},
      {"integer_beyond_2_53", body_with("9007199254740993,-123456789012345678"), true},
      {"full_precision", body_with("0.30000000000000004,-12.345678901234567,1.7976931348623157"),
       true},
      {"nineteen_digits", body_with("0.1234567890123456789,9.999999999999999999"), true},
      {"fractions_around_eight_and_sixteen_digits",
       body_with("0.1234567,0.12345678,1.123456789,0.1234567890123456,0.12345678901234567"), true},
      {"zeros_before_the_digits", body_with("0.00047007192098498193,-0.0000000000000000001"), true},
      {"twenty_digits_after_zeros", body_with("0.00012345678901234567890"), true},
      {"long_plain_decimals",
       body_with("-0.00081718147673089011409,123456789.12345678901234567890123,"
                 "0.000000000000000000000000000000123456789012345678901234567890"),
       true},
      {"long_forms_with_an_exponent",
       body_with("1.2345678901234567890123e-300,-98765432109876543210.5e10,"
                 "12345678901234567890123456789e-320"),
       true},
      // 1 + 2^-53, the halfway point to the next double, goes to 1; a last
      // digit past it goes up.
      {"long_halfway_digits",
       body_with("1.00000000000000011102230246251565404236316680908203125,"
                 "1.00000000000000011102230246251565404236316680908203126"),
       true},
      {"subnormals", body_with("2.2250738585072011e-308,4.9406564584124654e-324"), true},
      {"halfway_goes_to_even",
       body_with("9007199254740993.0,9007199254740995.0,-4503599627370497.5"), true},
      {"either_side_of_one",
       body_with("0.99999999999999994,0.99999999999999995,1.0000000000000001"), true},
      {"either_side_of_a_power_of_two",
       body_with("0.12499999999999999,0.125000000000000007,1023.9999999999999"), true},
      {"large_and_small_powers", body_with("1.2345678901234567e20,1e23,1e-23,-2.5E-300"), true},
      {"range_ends", body_with("1.7976931348623157e308,2.2250738585072014e-308,4.9e-324"), true},
      // The rest needs the full parse: beyond the quick conversion, or not the plain layout.
      {"nineteen_digit_integer", body_with("1234567890123456789"), false},
      {"overflow", body_with("1e400"), false},
      {"rounds_to_infinity", body_with("1.8e308"), false},
      {"twenty_digits", body_with("12345678901234567890"), false},
      {"non_finite_token", body_with("NaN"), false},
      {"value_not_a_number", body_with("1,null"), false},
      {"text_in_values", body_with("\"1\""), false},
      {"nested_array", body_with("[1]"), false},
      {"values_not_an_array", R"({"type":"bs","values":1})", false},
      {"type_not_a_text", R"({"type":0,"values":[1]})", false},
      {"escaped_key", R"({"\u0074ype":"bs","values":[1]})", false},
      {"escaped_type", R"({"type":"b\u0073","values":[1]})", false},
      {"non_ascii_type", "{\"type\":\"b\xc3\xa9\",\"values\":[1]}", false},
      {"control_byte_in_type", "{\"type\":\"b\ts\",\"values\":[1]}", false},
      {"other_key", R"({"type":"bs","values":[1],"t":1})", false},
      {"key_twice", R"({"type":"bs","values":[1],"type":"x"})", false},
      {"no_values", R"({"type":"bs"})", false},
      {"no_type", R"({"values":[1]})", false},
      {"byte_beside_the_digits_in_a_fraction", body_with("0.1234:678901234567"), false},
      {"byte_below_the_digits_in_a_fraction", body_with("0.12345678901/34567"), false},
      // Bytes past 0x7f stop a fraction's digits whether adding to them carries or not.
      {"high_byte_in_a_fraction",
       body_with("0.125\x85"
                 "9,1"),
       false},
      {"high_byte_that_carries_in_a_fraction",
       body_with("0.125\xba"
                 "9,1"),
       false},
      {"leading_zero", body_with("01"), false},
      {"bare_point", body_with("1."), false},
      {"point_before_the_exponent", body_with("1.e5"), false},
      {"leading_zero_after_minus", body_with("-01"), false},
      {"two_zeros", body_with("00"), false},
      {"minus_infinity", body_with("-Infinity"), false},
      {"point_first", body_with(".5"), false},
      {"plus_sign", body_with("+1"), false},
      {"lone_minus", body_with("-"), false},
      {"exponent_without_digits", body_with("1e+"), false},
      {"missing_comma", body_with("1 2"), false},
      {"trailing_comma", body_with("1,"), false},
      {"second_value", R"({"type":"bs","values":[1]} 2)", false},
      {"cut_off", R"({"type":"bs","values":[1,2)", false},
      {"byte_order_mark", "\xef\xbb\xbf{\"type\":\"bs\",\"values\":[1]}", false},
      {"nul_after_value", std::string("{\"type\":\"bs\",\"values\":[1]}\0", 27), false},
  };
}

class plain_frame_reader_line : public testing::TestWithParam<ReaderCase> {};

TEST_P(plain_frame_reader_line, takes_only_what_it_reads_exactly) {
  // The two checks need each other: this one fixes which lines are taken, the next one that those
  // taken are read correctly.
  EXPECT_EQ(taken(GetParam().line), GetParam().taken);
  EXPECT_EQ(disagreement(GetParam().line), "");
}

// Names come from the rows, so a failing line can be run alone by its name.
INSTANTIATE_TEST_SUITE_P(plain_frame_reader, plain_frame_reader_line,
                         testing::ValuesIn(reader_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Random numbers in the forms servers write, each alone on a line, near the
// ends of the exact range too, and in long plain forms of more than 19
// digits: every one taken must be the full parse's double.
TEST(plain_frame_reader, numbers_match_the_full_parse_to_the_bit) {
  std::mt19937_64 random(13);
  std::uniform_real_distribution<double> mantissa(-1000.0, 1000.0);
  std::uniform_int_distribution<int> exponent(-40, 40);
  const char* const forms[] = {"%.6g",  "%.3f",  "%.15g", "%.16g", "%.17g",
                               "%.19g", "%.10e", "%.0f",  "%.23f", "%.25g"};
  for (int i = 0; i < 20000; ++i) {
    const double value = mantissa(random) * std::pow(10.0, exponent(random));
    char text[128];
    std::snprintf(text, sizeof text, forms[i % std::size(forms)], value);
    const auto line = body_with(text);
    ASSERT_EQ(disagreement(line), "") << line;
  }
}

// Random strings of 1 to 40 digits with a point somewhere and an exponent
// now and then: the digits of a printed double are rarely this close to a
// rounding boundary.
TEST(plain_frame_reader, digit_strings_match_the_full_parse_to_the_bit) {
  std::mt19937_64 random(29);
  std::uniform_int_distribution<int> digit(0, 9), length(1, 40), exponent(-330, 310);
  for (int i = 0; i < 20000; ++i) {
    std::string number = i % 2 ? "-" : "";
    const int digits = length(random);
    const int point = std::uniform_int_distribution<int>(0, digits - 1)(random);
    number += static_cast<char>('1' + digit(random) % 9);
    if (point == 0) number = (i % 2 ? "-0." : "0.") + number.substr(i % 2);
    for (int d = 1; d < digits; ++d) {
      if (d == point) number += '.';
      number += static_cast<char>('0' + digit(random));
    }
    if (i % 3 == 0) number += "e" + std::to_string(exponent(random));
    const auto line = body_with(number);
    ASSERT_EQ(disagreement(line), "") << line;
  }
}

// Past the ends of a double's range: whether the quick reader takes these
// may differ between fast_float versions, what it gives may not.
TEST(plain_frame_reader, numbers_past_the_range_match_the_full_parse) {
  for (const char* number :
       {"1e-400", "-1e-400", "2.4703282292062327e-324", "-2.4703282292062328e-324", "0e999999",
        "1e-99999999999999999999", "1e400", "-1.8e308", "1e99999999999999999999"})
    EXPECT_EQ(disagreement(body_with(number)), "") << number;
}

}  // namespace
}  // namespace orvinta::core
