// What the bytes of a line say so far about the one JSON value it must hold,
// without parsing: the scanner keeps its place across data items, so a line
// cut into many items is looked at once per byte, and the parser runs only
// when the value may have ended.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvinta::core {

class LineScanner {
 public:
  enum class Verdict {
    Unfinished,     // the value has not ended yet
    MayBeComplete,  // a top-level object or array has just closed, only blanks after it
    Broken,         // no bytes that follow can make the line one JSON value
  };

  // Takes the line's next bytes.
  Verdict scan(std::string_view bytes);
  Verdict verdict() const;
  // The line was found unusable some other way (a failed parse of a value that
  // had ended): nothing that follows can mend it.
  void mark_broken() { broken_ = true; }
  // The next byte starts a new line.
  void reset() { *this = LineScanner{}; }
  // Nothing scanned since the start of the line, and nothing found wrong.
  bool at_line_start() const { return !started_ && !broken_; }

 private:
  void scan_structure(char c);

  std::size_t depth_ = 0;  // open objects and arrays
  bool in_string_ = false;
  bool after_escape_ = false;
  bool closed_ = false;  // the top-level value ended
  bool broken_ = false;
  bool started_ = false;
};

}  // namespace orvinta::core
