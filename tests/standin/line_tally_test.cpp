// The host's count of received lines by frame kind, cut anywhere by TCP.
#include "line_tally.h"

#include <gtest/gtest.h>

#include <string>

namespace orvinta::standin {
namespace {

TEST(line_tally, counts_lines_by_their_type_wherever_the_stream_is_cut) {
  struct Case {
    const char* name;
    std::string stream;
    std::size_t body, face;
  };
  const Case cases[] = {
      {"both_kinds", "{\"type\":\"bs\",\"values\":[1,2]}\n{\"type\":\"body\",\"values\":[]}\n", 1,
       1},
      {"python_spacing_and_crlf", "{\"type\": \"bs\", \"values\": [1]}\r\n", 0, 1},
      {"type_after_values", "{\"values\":[1,{\"type\":\"bs\"}],\"type\":\"bs\"}\n", 0, 1},
      {"type_that_is_not_text", "{\"type\":1}\n{\"type\":[\"bs\"]}\n", 2, 0},
      {"other_text_and_escapes", "{\"type\":\"BS\"}\n{\"type\":\"b\\\"s\",\"x\":\"\\\\\"}\n", 2, 0},
      {"key_named_type_in_a_string", "{\"note\":\"type\",\"values\":[]}\n", 0, 0},
      {"no_type_and_garbage", "{\"values\":[]}\nhello\n\n", 0, 0},
      {"unfinished_last_line", "{\"type\":\"bs\"}\n{\"type\":\"bs\"", 0, 1},
  };
  for (const Case& c : cases) {
    // Both ends are included, so either piece may be empty. Between them the cuts fall at each
    // byte, also inside a key, between a backslash and the character it escapes, and between \r
    // and \n. A fresh tally per cut keeps the counts apart.
    for (std::size_t cut = 0; cut <= c.stream.size(); ++cut) {
      LineTally kinds;
      kinds.feed(std::string_view(c.stream).substr(0, cut));
      kinds.feed(std::string_view(c.stream).substr(cut));
      // Only the type at the top level of the object decides: "bs" is a face, other values count
      // as body, even 1 or ["bs"]. Lines without a type count as neither, and a last line without
      // its line feed is not counted yet.
      EXPECT_EQ(kinds.body_lines(), c.body) << c.name << " cut at " << cut;
      EXPECT_EQ(kinds.face_lines(), c.face) << c.name << " cut at " << cut;
    }
  }
}

TEST(line_tally, a_new_link_forgets_the_unfinished_line) {
  LineTally kinds;
  kinds.feed("{\"type\":\"bs\"");
  // Without this call the "}" fed next would complete the old line and count a face. After it, "}"
  // is a line of its own with no type, so only the body line counts.
  kinds.reset_line();
  kinds.feed("}\n{\"type\":\"body\"}\n");
  EXPECT_EQ(kinds.face_lines(), 0u);
  EXPECT_EQ(kinds.body_lines(), 1u);
}

}  // namespace
}  // namespace orvinta::standin
