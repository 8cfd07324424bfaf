#include "core/plain_frame_reader.h"

#include <fast_float/fast_float.h>

#include <cmath>
#include <cstddef>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/json_blank.h"
#include "core/json_number.h"

namespace orvinta::stream {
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
// also takes what JSON forbids (a leading zero or plus, "1.", ".5", "inf",
// "nan"), so it converts only what the scan found to be a JSON number.
// fast_float and the full parse both round exactly, so their doubles agree
// to the bit; a number beyond a double's range is left to the full parse.
const char* read_number(const char* p, const char* end, double& out) {
  JsonNumberShape number;  // set by the scan
  const char* const first = p;
  p = scan_json_number(p, end, number);
  if (!p || (p != end && is_decimal_digit(*p))) return nullptr;  // none, or a leading zero
  if (number.integer && number.whole_end - number.whole > kMaxIntegerDigits) return nullptr;
  const auto [converted_to, error] = fast_float::from_chars(first, p, out);
  if (error != std::errc{} || converted_to != p || !std::isfinite(out)) return nullptr;
  // As the full parse converts its integer: "-0" is 0, not -0.0.
  if (number.integer && out == 0) out = 0;
  return p;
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

}  // namespace orvinta::stream
