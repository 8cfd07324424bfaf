#include "host_options.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include "command_line_start.h"
#include "command_script.h"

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
     "Report viewport paint times and the longest event-loop stall at the end."},
    {"headless", nullptr, "Run offscreen and follow the script."},
    {"script", "text-or-file", "Script text, or a file holding it."},
    {"screenshot", "png", "PNG the script's screenshot step writes.", "screenshot.png"},
};

}  // namespace

ParsedOptions parse_host_options(const QStringList& arguments) {
  QCommandLineParser parser;
  const auto start = cli::start_command_line(
      parser,
      "Stand-in animation host for the Orvinta MoCap plug-in: loads the plug-in, shows the\n"
      "avatar its devices drive, records takes as BVH and face CSV. Without a display, or\n"
      "with --headless, it runs offscreen and follows a script (by default: choose the\n"
      "menu entry, connect to --server or 127.0.0.1:8765, preview 3 s, record 3 s, stop,\n"
      "screenshot). Script commands: menu [action], connect [host:port] (without one:\n"
      "--server, else 127.0.0.1:8765), disconnect, preview <s>,\n"
      "record <s>, stop, wait <s>, click <widget>, select <box> <row>, refuse <RLPy call>\n"
      "[times] (the host refuses its next calls, -1: all), remove-avatar <name>,\n"
      "screenshot [png], quit; one per line or ';'.\n"
      "A recording still running at quit, at the script's end or on SIGINT/SIGTERM is saved.",
      "Shows this help.", option_rows, arguments);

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
  if (options.command_script.isEmpty()) return kDefaultCommandScript;
  if (QFileInfo(options.command_script).isFile()) {
    QFile file(options.command_script);
    if (file.open(QIODevice::ReadOnly)) return QString::fromUtf8(file.readAll());
  }
  return options.command_script;
}

bool has_display() {
  return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

}  // namespace orvinta::standin::app
