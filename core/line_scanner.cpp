/*
 * Follows a line through nesting depth, strings and escapes, all held in members, so a cut may
 * fall even between a backslash and the byte it escapes. scan() handles string content itself and
 * passes the other bytes to scan_structure(), stopping once the line is broken.
 */
#include "core/line_scanner.h"

#include "core/json_blank.h"

namespace orvinta::core {
LineScanner::Verdict LineScanner::scan(std::string_view bytes) {
  if (!bytes.empty()) started_ = true;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p != end && !broken_) {
    const char c = *p++;
    if (!in_string_) {
      scan_structure(c);
      continue;
    }
    if (after_escape_)
      after_escape_ = false;
    else if (c == '\\')
      after_escape_ = true;
    else if (c == '"')
      in_string_ = false;
  }
  return verdict();
}

void LineScanner::scan_structure(char c) {
  if (closed_) {
    // Only blanks may follow the value; anything else is a second value.
    if (!is_json_blank(c)) broken_ = true;
    return;
  }
  switch (c) {
    case '"':
      in_string_ = true;
      break;
    case '{':
    case '[':
      ++depth_;
      break;
    case '}':
    case ']':
      // Kinds of bracket are not matched: `[}` closes the value here, so the verdict promises no
      // valid JSON.
      if (depth_ == 0)
        broken_ = true;
      else if (--depth_ == 0)
        closed_ = true;
      break;
    default:
      break;
  }
}

LineScanner::Verdict LineScanner::verdict() const {
  if (broken_) return Verdict::Broken;
  return closed_ ? Verdict::MayBeComplete : Verdict::Unfinished;
}

}  // namespace orvinta::core
