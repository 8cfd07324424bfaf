/*
 * Builds each CSV line as a string and then streams it, with the expression names fixing the
 * number of columns for the header and the rows alike.
 */
#include "face_csv_writer.h"

#include <cstdio>

namespace orvinta::standin::app {
namespace {

std::string number(double value, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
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
    std::string row = number(sample.time_s, "%.6f");
    // Runs over the names, not the weights, so a short sample still gets its commas and later
    // columns don't shift.
    for (std::size_t i = 0; i < take.expression_names.size(); ++i)
      row += "," + (i < sample.weights.size() ? number(sample.weights[i], "%.6g") : std::string());
    out << row << "\n";
  }
}

}  // namespace orvinta::standin::app
