/*
 * Writes a frame as one line of JSON, holding its type and its values, without a line feed.
 * body_line and face_line fix the type and the count of values; both go through frame_line, which
 * has append_number write each value with at most four decimals.
 */
#include "simulator/line_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace orvinta::sim {

namespace {

// The digits of a whole number, without a sign.
void append_digits(std::string& out, std::uint64_t value) {
  char buffer[24];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

}  // namespace

void append_number(std::string& out, double value) {
  // JSON has no way to write infinity or NaN.
  if (!std::isfinite(value)) value = 0.0;
  // Fixed point in ten-thousandths: several times faster than formatting the
  // double, and frames are written at tens of thousands a second.
  const double scaled = std::round(std::abs(value) * 10000.0);
  // From about 1e11 on, decimals are dropped; the buffer has room for the largest double, 309
  // digits and a sign.
  if (scaled >= 1e15) {
    char buffer[400];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    out.append(buffer, ec == std::errc() ? end : buffer);
    return;
  }
  const auto units = static_cast<std::uint64_t>(scaled);
  // Comes before the sign, so -0.00001 gives "0" and not "-0".
  if (units == 0) {
    out.push_back('0');
    return;
  }
  if (value < 0) out.push_back('-');
  append_digits(out, units / 10000);
  std::uint64_t fraction = units % 10000;
  if (fraction == 0) return;
  // For 3.05 the fraction 500 becomes 5 with two digits left, and filling from the right restores
  // the zero: "05".
  int digits = 4;
  while (fraction % 10 == 0) {
    fraction /= 10;
    --digits;
  }
  out.push_back('.');
  char padded[4];
  for (int i = digits - 1; i >= 0; --i, fraction /= 10)
    padded[i] = static_cast<char>('0' + fraction % 10);
  out.append(padded, static_cast<std::size_t>(digits));
}

namespace {

std::string frame_line(std::string_view type, std::span<const double> values) {
  std::string out;
  out.reserve(32 + values.size() * 9);
  out.append(R"({"type":")").append(type).append(R"(","values":[)");
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out.push_back(',');
    append_number(out, values[i]);
  }
  out.append("]}");
  return out;
}

}  // namespace

std::string body_line(std::span<const double, core::kBodyValueCount> values) {
  return frame_line("body", values);
}

std::string face_line(std::span<const double, core::kFaceWeightCount> values) {
  return frame_line("bs", values);
}

}  // namespace orvinta::sim
