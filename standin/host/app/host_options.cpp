#include "host_options.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <span>

#include "command_line_start.h"
#include "command_script.h"
#include "menu_names.h"
#include "widget_names.h"

namespace orvinta::standin::app {

namespace {

constexpr cli::OptionRow option_rows[] = {
    {"plugin-dir", "dir", "The plug-in folder holding main and OrvintaMoCap.",
     ORVINTA_DEFAULT_PLUGIN_DIR},
    {"scene", "json", "A JSON scene file (default: the built-in scene)."},
    {"takes-dir", "dir", "Where recorded takes go (default: ./takes).", "takes"},
    {"fallback-takes-dir", "dir",
     "Where a take goes when the takes folder cannot be written (default: ~/orvinta-takes,\n"
     "then the temporary folder)."},
    {"server", "address",
     "Fills the panel's server field (host:port) until the plug-in first connects; a script's "
     "connect goes there."},
    {"measure", nullptr,
     "Report viewport paint times, the longest event-loop stall and the longest wait between\n"
     "applied frames at the end."},
    {"headless", nullptr, "Run offscreen and follow the script."},
    {"script", "text-or-file", "Script text, or a file holding it."},
    {"screenshot", "png", "PNG the script's screenshot step writes.", "screenshot.png"},
};

// One script command in the help: how it is written, what it does, and the
// names it takes, from the plug-in's own lists.
struct CommandHelp {
  const char* usage;
  const char* text;
  std::span<const char* const> names = {};
};

constexpr CommandHelp kCommandHelp[] = {
    {"menu [action]", "chooses one of the plug-in's menu entries (the first by default):",
     state::menu_name::actions},
    {"connect [host:port]",
     "connects the panel (without an address: --server, else "
     "127.0.0.1:8765)"},
    {"disconnect", "disconnects it"},
    {"preview <s>", "captures in preview for s seconds"},
    {"record <s>", "records a take for s seconds"},
    {"stop", "stops a capture (a take is saved)"},
    {"wait <s>", "waits s seconds"},
    {"click <widget>", "clicks a button of the panel:", state::widget_name::clickable},
    {"close-panel", "closes the panel's dock window, as its close button does"},
    {"select <box> <row>",
     "chooses row <row> (from 0) of a box of the panel:", state::widget_name::selectable},
    {"refuse <call> [times]",
     "makes the host refuse its next calls of an RLPy method "
     "(\"Class.Method\", as RIMocapManager.Start; times: 1 by default, "
     "-1 for all)"},
    {"remove-avatar <name>", "deletes an avatar from the scene"},
    {"screenshot [png]", "saves the window as a PNG (default: --screenshot)"},
    {"quit", "ends the session"},
};

// "  usage   text names...", the words wrapped at the help's width under the text.
QString help_row(const CommandHelp& command) {
  constexpr int kWidth = 88, kTextColumn = 25;
  QStringList words = QString::fromLatin1(command.text).split(' ');
  for (std::size_t i = 0; i < command.names.size(); ++i)
    words << QString::fromLatin1(command.names[i]) + (i + 1 < command.names.size() ? "," : "");
  QString row = QString("  %1").arg(QString::fromLatin1(command.usage), -(kTextColumn - 3));
  int column = static_cast<int>(row.size());
  for (const QString& word : words) {
    if (column + 1 + word.size() > kWidth) {
      row += "\n" + QString(kTextColumn - 1, ' ');
      column = kTextColumn - 1;
    }
    row += " " + word;
    column += 1 + static_cast<int>(word.size());
  }
  return row + "\n";
}

QString host_description() {
  QString text =
      "Stand-in animation host for the Orvinta MoCap plug-in: loads the plug-in, shows the\n"
      "avatar its devices drive, records takes as BVH and face CSV. Without a display, or\n"
      "with --headless, it runs offscreen and follows a script (by default: choose the\n"
      "menu entry, connect to --server or 127.0.0.1:8765, preview 3 s, record 3 s, stop,\n"
      "screenshot).\n\n"
      "Script commands, one per line or ';' ('#' starts a comment to the end of its line):\n";
  for (const CommandHelp& command : kCommandHelp) text += help_row(command);
  return text +
         "A recording still running at quit, at the script's end or on SIGINT/SIGTERM is "
         "saved.\n\n"
         "Exit codes: 0 when every step succeeded (or the window was closed), 1 when a script\n"
         "step failed, 2 for a bad option, script or scene file, 128+N when signal N ended the\n"
         "session (130 for SIGINT, 143 for SIGTERM).";
}

}  // namespace

ParsedOptions parse_host_options(const QStringList& arguments) {
  QCommandLineParser parser;
  const auto start = cli::start_command_line(parser, host_description(), "Shows this help.",
                                             option_rows, arguments);

  ParsedOptions parsed;
  if (start == cli::Start::Error) {
    parsed.exit_code = 2;
    parsed.message = parser.errorText() + "\n";
    return parsed;
  }
  if (start == cli::Start::Help) {
    parsed.message = parser.helpText();
    return parsed;
  }
  HostOptions options;
  options.plugin_dir = cli::value_of(parser, "plugin-dir");
  options.scene = cli::value_of(parser, "scene");
  options.takes_dir = cli::value_of(parser, "takes-dir");
  options.fallback_takes_dir = cli::value_of(parser, "fallback-takes-dir");
  options.server = cli::value_of(parser, "server");
  options.measure = cli::is_set(parser, "measure");
  options.headless = cli::is_set(parser, "headless");
  options.command_script = cli::value_of(parser, "script");
  options.screenshot = cli::value_of(parser, "screenshot");
  parsed.options = options;
  return parsed;
}

QString command_script_text(const HostOptions& options) {
  if (options.command_script.isEmpty()) return logic::kDefaultCommandScript;
  if (QFileInfo(options.command_script).isFile()) {
    QFile file(options.command_script);
    if (file.open(QIODevice::ReadOnly)) return QString::fromUtf8(file.readAll());
  }
  return options.command_script;
}

// Tests that a variable exists, not what it holds: one set to an empty string still counts as a
// display.
bool has_display() {
  return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

}  // namespace orvinta::standin::app
