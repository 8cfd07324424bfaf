#include "face_csv_writer.h"

#include <charconv>
#include <string>
#include <system_error>

namespace orvinta::standin::logic {
namespace {

// As printf formats in the C locale, whatever locale the host runs in: a
// decimal comma would split a field in two.
std::string number(double value, std::chars_format format, int precision) {
  char text[400];  // the longest double in fixed notation
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, format, precision);
  return std::string(text, ec == std::errc{} ? end : text);
}

}  // namespace

std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    // A quote inside a quoted field is doubled, so a"b is written as "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

void write_face_csv(std::ostream& out, const Take& take) {
  std::string header = "time";
  for (const auto& name : take.expression_names) header += "," + csv_field(name);
  out << header << "\n";
  for (const FaceSample& sample : take.face) {
    std::string row = number(sample.time_s, std::chars_format::fixed, 6);
    for (std::size_t i = 0; i < take.expression_names.size(); ++i)
      row += "," + (i < sample.weights.size()
                        ? number(sample.weights[i], std::chars_format::general, 6)
                        : std::string());
    out << row << "\n";
  }
}

}  // namespace orvinta::standin::logic
