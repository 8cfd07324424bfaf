#include "core/plain_frame_reader.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/decimal_to_double.h"

namespace orvinta::stream {
namespace {

// More digits than this might not fit in 64 bits.
constexpr int kMaxDigits = 19;
// The full parse keeps a whole number of up to this many digits as a 64-bit integer.
constexpr int kMaxIntegerDigits = 18;

struct Cursor {
  const char* at;
  const char* end;

  bool done() const { return at == end; }
  bool next_is(char c) const { return at != end && *at == c; }
  bool next_is_digit() const { return at != end && static_cast<unsigned char>(*at - '0') < 10; }
  bool take(char c) {
    if (!next_is(c)) return false;
    ++at;
    return true;
  }
  // JSON's four blanks.
  void skip_blanks() {
    while (at != end && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')) ++at;
  }
};

// A text of printable ASCII without escapes, quotes included.
bool read_text(Cursor& in, std::string_view& text) {
  if (!in.take('"')) return false;
  const char* start = in.at;
  for (; !in.done(); ++in.at) {
    const char c = *in.at;
    if (c == '"') {
      text = std::string_view(start, static_cast<std::size_t>(in.at - start));
      ++in.at;
      return true;
    }
    if (c < 0x20 || c > 0x7e || c == '\\') return false;
  }
  return false;
}

// Appends the digits that follow to `digits`; false once there are too many to hold.
bool read_digits(Cursor& in, std::uint64_t& digits, int& count) {
  for (; in.next_is_digit(); ++in.at) {
    if (++count > kMaxDigits) return false;
    digits = digits * 10 + static_cast<std::uint64_t>(*in.at - '0');
  }
  return true;
}

// The exponent's value, held at a bound well past the exact range.
bool read_exponent(Cursor& in, int& exponent) {
  const bool negative = in.next_is('-');
  if (negative || in.next_is('+')) ++in.at;
  if (!in.next_is_digit()) return false;
  int value = 0;
  for (; in.next_is_digit(); ++in.at)
    if (value < 1000) value = value * 10 + (*in.at - '0');
  exponent = negative ? -value : value;
  return true;
}

// A JSON number, when its double is found without the full parse.
bool read_number(Cursor& in, double& out) {
  const bool negative = in.take('-');
  if (!in.next_is_digit()) return false;
  std::uint64_t digits = 0;
  int count = 0, exponent = 0;
  if (!in.take('0') && !read_digits(in, digits, count)) return false;
  bool integer = true;
  if (in.take('.')) {
    integer = false;
    if (!in.next_is_digit()) return false;
    const int whole_digits = count;
    if (!read_digits(in, digits, count)) return false;
    exponent = whole_digits - count;
  }
  if (in.next_is('e') || in.next_is('E')) {
    integer = false;
    ++in.at;
    int written = 0;
    if (!read_exponent(in, written)) return false;
    exponent += written;
  }
  if (integer) {
    if (count > kMaxIntegerDigits) return false;
    // As the full parse converts its integer: "-0" is 0, not -0.0.
    const auto whole = static_cast<std::int64_t>(digits);
    out = static_cast<double>(negative ? -whole : whole);
    return true;
  }
  if (!decimal_to_double(digits, exponent, out)) return false;
  if (negative) out = -out;
  return true;
}

bool read_numbers(Cursor& in, std::vector<double>& numbers) {
  numbers.clear();
  if (!in.take('[')) return false;
  in.skip_blanks();
  if (in.take(']')) return true;
  for (;;) {
    double number;
    if (!read_number(in, number)) return false;
    numbers.push_back(number);
    in.skip_blanks();
    if (in.take(']')) return true;
    if (!in.take(',')) return false;
    in.skip_blanks();
  }
}

}  // namespace

bool read_plain_frame(std::string_view line, FrameKind& kind, FrameValues& values) {
  Cursor in{line.data(), line.data() + line.size()};
  in.skip_blanks();
  if (!in.take('{')) return false;
  bool has_type = false, has_values = false;
  do {
    in.skip_blanks();
    std::string_view key;
    if (!read_text(in, key)) return false;
    in.skip_blanks();
    if (!in.take(':')) return false;
    in.skip_blanks();
    if (key == "type" && !has_type) {
      std::string_view type;
      if (!read_text(in, type)) return false;
      kind = type == "bs" ? FrameKind::Face : FrameKind::Body;
      has_type = true;
    } else if (key == "values" && !has_values) {
      if (!read_numbers(in, values.numbers)) return false;
      has_values = true;
    } else {
      return false;
    }
    in.skip_blanks();
  } while (in.take(','));
  if (!in.take('}') || !has_type || !has_values) return false;
  in.skip_blanks();
  values.present = values.is_array = true;
  return in.done();
}

}  // namespace orvinta::stream
