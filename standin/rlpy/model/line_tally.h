// Counts the lines of the stream by frame kind as the host's client receives
// them, without parsing: the top-level "type" is read, the rest skipped. The
// host then tells the face frames that arrived even when no device takes them
// (an avatar whose face profile the plug-in does not drive).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/frame_kind.h"

namespace orvinta::standin {

class LineTally {
 public:
  // The stream's next bytes; a line may be cut anywhere between calls.
  void feed(std::string_view bytes);
  std::size_t body_lines() const { return body_; }
  std::size_t face_lines() const { return face_; }
  // A new link: a line the old one left unfinished is not counted.
  void reset_line();

 private:
  void on_structure(char c);
  void end_string();
  void end_line();

  std::size_t body_ = 0, face_ = 0;
  int depth_ = 0;
  bool in_string_ = false, escaped_ = false;
  bool after_type_key_ = false;  // the next value at the top level is the type
  bool reading_type_ = false;    // the string being read is the type
  bool has_type_ = false;
  core::FrameKind kind_ = core::FrameKind::Body;
  std::string text_;  // the top-level string being read, as far as it matters
  std::string last_key_;
};

}  // namespace orvinta::standin
