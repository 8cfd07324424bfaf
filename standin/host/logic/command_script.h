// The command script (--script) a headless run follows: one step per line (or per ';'),
// a verb and its arguments, '#' starting a comment.
#pragma once

#include <string>
#include <vector>

namespace orvinta::standin::logic {

enum class Verb {
  Menu,
  Connect,
  Disconnect,
  Preview,
  Record,
  Stop,
  Wait,
  Click,
  ClosePanel,
  Select,
  Refuse,
  RemoveAvatar,
  Screenshot,
  Quit
};

struct CommandStep {
  Verb verb;
  std::vector<std::string> args;
  int line;            // 1-based, for messages
  double seconds = 0;  // for the verbs that wait
};

// Throws std::invalid_argument "step N: ..." for an unknown verb, a wrong
// number of arguments or a duration that is not a non-negative number.
std::vector<CommandStep> parse_command_script(const std::string& text);

const char* verb_name(Verb verb);
// Every verb a script may use, in the order the help lists them.
std::vector<const char*> verb_names();

// Choose the menu entry, connect, preview 3 s, record 3 s, stop, screenshot, quit.
extern const char* const kDefaultCommandScript;

}  // namespace orvinta::standin::logic
