/*
 * Turns script text into a list of checked steps. The text is cut into pieces, and each piece's
 * first word is looked up in one verb table, which also sets the argument limits, says whether a
 * duration must be parsed and supplies the names for the help. The first bad piece throws, so a
 * caller gets the whole script or nothing.
 */
#include "command_script.h"

#include <charconv>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace orvinta::standin::logic {
namespace {

struct VerbSpec {
  const char* name;
  Verb verb;
  int min_args, max_args;
  // A timed row needs min_args of at least 1, because the parser then reads args[0] without
  // looking.
  bool timed;  // first argument is a duration in seconds
};

constexpr VerbSpec kVerbs[] = {
    {"menu", Verb::Menu, 0, 1, false},
    {"connect", Verb::Connect, 0, 1, false},
    {"disconnect", Verb::Disconnect, 0, 0, false},
    {"preview", Verb::Preview, 1, 1, true},
    {"record", Verb::Record, 1, 1, true},
    {"stop", Verb::Stop, 0, 0, false},
    {"wait", Verb::Wait, 1, 1, true},
    {"click", Verb::Click, 1, 1, false},
    {"close-panel", Verb::ClosePanel, 0, 0, false},
    {"select", Verb::Select, 2, 2, false},
    {"refuse", Verb::Refuse, 1, 2, false},
    {"remove-avatar", Verb::RemoveAvatar, 1, 1, false},
    {"screenshot", Verb::Screenshot, 0, 1, false},
    {"quit", Verb::Quit, 0, 0, false},
};

const VerbSpec* find_verb(const std::string& name) {
  for (const auto& verb : kVerbs)
    if (name == verb.name) return &verb;
  return nullptr;
}

// Empty pieces are kept so that numbering counts them: "menu; # a;b", a line break and "quit" give
// "menu", " " and "quit", and quit is step 3.
std::vector<std::string> split_steps(const std::string& text) {
  std::vector<std::string> steps;
  std::string current;
  bool comment = false;
  for (char c : text) {
    // A comment runs to the end of its line, ';' included.
    if (c == '\n' || (c == ';' && !comment)) {
      steps.push_back(current);
      current.clear();
      comment = false;
    } else if (c == '#') {
      comment = true;
    } else if (!comment) {
      current += c;
    }
  }
  steps.push_back(current);
  return steps;
}

// A decimal point whatever the locale: "1.5" is a second and a half in a
// German session too.
double parse_seconds(const std::string& text, const std::string& where) {
  // from_chars takes no leading plus sign, so it is skipped here.
  const char* begin = text.data() + (text.starts_with('+') ? 1 : 0);
  const char* const end = text.data() + text.size();
  double value = -1;
  const auto [stop, ec] = std::from_chars(begin, end, value);
  // Text left over, as in "3s", is an error. The negated comparison also turns away NaN, which a
  // plain value < 0 would let through.
  if (ec != std::errc{} || stop != end || !(value >= 0))
    throw std::invalid_argument(where + ": '" + text + "' is not a duration in seconds");
  return value;
}

}  // namespace

std::vector<CommandStep> parse_command_script(const std::string& text) {
  std::vector<CommandStep> steps;
  int number = 0;
  for (const std::string& line : split_steps(text)) {
    // Counted before blank pieces are skipped; a ';' advances it as a line break does.
    ++number;
    std::istringstream words(line);
    std::string name;
    if (!(words >> name)) continue;
    const std::string where = "step " + std::to_string(number);
    const VerbSpec* verb = find_verb(name);
    if (!verb) throw std::invalid_argument(where + ": unknown command '" + name + "'");
    CommandStep step{verb->verb, {}, number};
    for (std::string arg; words >> arg;) step.args.push_back(arg);
    const int count = static_cast<int>(step.args.size());
    // The "min or max" wording fits while no row's limits differ by more than one.
    if (count < verb->min_args || count > verb->max_args)
      throw std::invalid_argument(
          where + ": '" + name + "' takes " + std::to_string(verb->min_args) +
          (verb->max_args > verb->min_args ? " or " + std::to_string(verb->max_args) : "") +
          " argument(s), got " + std::to_string(count));
    if (verb->timed) step.seconds = parse_seconds(step.args[0], where);
    steps.push_back(std::move(step));
  }
  return steps;
}

const char* verb_name(Verb verb) {
  for (const auto& known : kVerbs)
    if (known.verb == verb) return known.name;
  return "?";
}

std::vector<const char*> verb_names() {
  std::vector<const char*> names;
  for (const auto& verb : kVerbs) names.push_back(verb.name);
  return names;
}

// The literals join into one string, so each needs its own line break to stay a separate step.
const char* const kDefaultCommandScript =
    "menu body_mocap_action\n"
    "connect\n"
    "preview 3\n"
    "record 3\n"
    "stop\n"
    "screenshot\n"
    "quit\n";

}  // namespace orvinta::standin::logic
