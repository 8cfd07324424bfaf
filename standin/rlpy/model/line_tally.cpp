/*
 * A character-by-character scanner sorts lines by their top-level "type" without building any
 * JSON. Inside strings it collects text; outside them it tracks nesting depth and whether the next
 * value belongs to "type". A line feed counts the line and clears the scan, while all progress
 * between calls sits in the members.
 */
#include "line_tally.h"

namespace orvinta::standin {
namespace {

// Longer strings need not be kept: only a key "type" and the short type that
// names a face frame matter.
constexpr std::size_t kKeptStringBytes = 8;

}  // namespace

void LineTally::feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (c == '\n') {
      end_line();
      continue;
    }
    if (!in_string_) {
      on_structure(c);
      continue;
    }
    if (escaped_) {
      escaped_ = false;
    } else if (c == '\\') {
      escaped_ = true;
    } else if (c == '"') {
      in_string_ = false;
      // Nested strings are ignored: in {"a":{"type":"x"}} the inner key ends at depth 2, so the
      // line has no type.
      if (depth_ == 1) end_string();
      continue;
    }
    if (depth_ == 1 && text_.size() < kKeptStringBytes) text_ += c;
  }
}

void LineTally::reset_line() {
  // The two totals are the only state that outlives a line.
  const std::size_t body = body_, face = face_;
  *this = LineTally{};
  body_ = body, face_ = face;
}

void LineTally::on_structure(char c) {
  switch (c) {
    case '"':
      in_string_ = true;
      text_.clear();
      reading_type_ = depth_ == 1 && after_type_key_;
      return;
    case '{':
    case '[':
      ++depth_;
      break;
    case '}':
    case ']':
      if (depth_ > 0) --depth_;
      return;
    case ':':
      if (depth_ == 1) after_type_key_ = last_key_ == "type";
      return;
    case ',':
      if (depth_ == 1) after_type_key_ = false, last_key_.clear();
      return;
    case ' ':
    case '\t':
    case '\r':
      return;
    default:
      break;
  }
  // A value other than text for "type" still makes a body frame.
  if (depth_ >= 1 && after_type_key_ && !(c == '{' && depth_ == 1)) {
    has_type_ = true;
    kind_ = core::FrameKind::Body;
    after_type_key_ = false;
  }
}

void LineTally::end_string() {
  if (reading_type_) {
    has_type_ = true;
    kind_ = core::frame_kind_of(text_);
    after_type_key_ = reading_type_ = false;
    return;
  }
  last_key_ = text_;
}

void LineTally::end_line() {
  // A line without a top-level type, an empty one included, adds to neither total.
  if (has_type_) ++(kind_ == core::FrameKind::Face ? face_ : body_);
  reset_line();
}

}  // namespace orvinta::standin
