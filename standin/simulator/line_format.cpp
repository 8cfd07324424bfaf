#include "simulator/line_format.h"

#include <charconv>
#include <cmath>

namespace orvinta::sim {

void append_number(std::string& out, double value) {
  if (!std::isfinite(value)) value = 0.0;
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
  if (ec != std::errc()) end = buffer;
  char* last = end;
  while (last > buffer && last[-1] == '0') --last;
  if (last > buffer && last[-1] == '.') --last;
  std::string_view text(buffer, static_cast<std::size_t>(last - buffer));
  if (text == "-0" || text.empty()) text = "0";
  out.append(text);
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

std::string body_line(std::span<const double, tables::kBodyValueCount> values) {
  return frame_line("body", values);
}

std::string face_line(std::span<const double, tables::kExpressionCount> values) {
  return frame_line("bs", values);
}

}  // namespace orvinta::sim
