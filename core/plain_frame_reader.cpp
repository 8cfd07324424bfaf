#include "core/plain_frame_reader.h"

#include <fast_float/fast_float.h>

#include <cmath>
#include <cstddef>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/json_blank.h"
#include "core/json_number.h"

namespace orvinta::core {
namespace {

// The full parse keeps a whole number of up to this many digits as a 64-bit
// integer; a longer one it reads in ways of its own.
constexpr std::ptrdiff_t kMaxIntegerDigits = 18;

struct Cursor {
  const char* at;
  const char* end;

  bool done() const { return at == end; }
  bool next_is(char c) const { return at != end && *at == c; }
  bool take(char c) {
    if (!next_is(c)) return false;
    ++at;
    return true;
  }
  void skip_blanks() {
    while (at != end && is_json_blank(*at)) ++at;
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

// A JSON number from `p` on, as the full parse reads it; returns where it
// ends, or nullptr for none and for one left to the full parse. fast_float
// rounds exactly, as the full parse does, so the doubles agree to the bit;
// what it also reads and JSON forbids is refused around it.
const char* read_number(const char* p, const char* end, double& out) {
  const char* const whole = p != end && *p == '-' ? p + 1 : p;
  if (whole == end || !is_decimal_digit(*whole)) return nullptr;  // "+1", ".5", "inf", "nan"
  const auto [number_end, error] = fast_float::from_chars(p, end, out);
  if (error != std::errc{} || !std::isfinite(out)) return nullptr;
  const char* const whole_end = skip_decimal_digits(whole, number_end);
  if (*whole == '0' && whole_end - whole > 1) return nullptr;  // a leading zero
  const bool integer = whole_end == number_end;
  if (!integer && *whole_end == '.' &&
      (whole_end + 1 == number_end || !is_decimal_digit(whole_end[1])))
    return nullptr;  // "1." or "1.e5"
  if (integer && whole_end - whole > kMaxIntegerDigits) return nullptr;
  // As the full parse converts its integer: "-0" is 0, not -0.0.
  if (integer && out == 0) out = 0;
  return number_end;
}

bool read_numbers(Cursor& in, std::vector<double>& numbers) {
  numbers.clear();
  if (!in.take('[')) return false;
  in.skip_blanks();
  if (in.take(']')) return true;
  for (;;) {
    double number;
    in.at = read_number(in.at, in.end, number);
    if (!in.at) return false;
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
      kind = frame_kind_of(type);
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

}  // namespace orvinta::core
