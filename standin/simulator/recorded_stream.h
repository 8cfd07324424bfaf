// A recorded stream: the lines a server sent, one per line of the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "simulator/line_kind.h"

namespace orvinta::sim {

struct RecordedLine {
  LineKind kind;
  std::string text;  // as sent, without its line feed
};

// What a line is, judged the way a receiver would: a face frame has "type" "bs".
LineKind classify_line(std::string_view line);

// Splits file contents at line feeds; empty lines are left out.
std::vector<RecordedLine> split_recording(std::string_view contents);

bool valid_utf8(std::string_view text);

}  // namespace orvinta::sim
