#include "host_options.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include "command_script.h"

namespace orvinta::standin::host {

ParsedOptions parse_host_options(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Stand-in animation host for the Orvinta MoCap plug-in: loads the plug-in, shows the\n"
      "avatar its devices drive, records takes as BVH and face CSV. Without a display, or\n"
      "with --headless, it runs offscreen and follows a script (by default: choose the\n"
      "menu entry, connect to --server or 127.0.0.1:8765, preview 3 s, record 3 s, stop,\n"
      "screenshot). Script commands: menu [action], connect [host:port] (without one:\n"
      "--server, else 127.0.0.1:8765), disconnect, preview <s>,\n"
      "record <s>, stop, wait <s>, click <widget>, screenshot [png], quit; one per line or ';'.\n"
      "A recording still running at quit, at the script's end or on SIGINT/SIGTERM is saved.");
  const QCommandLineOption help({"h", "help"}, "Shows this help.");
  const QCommandLineOption plugin_dir("plugin-dir",
                                      "The plug-in folder holding main and OrvintaMoCap.", "dir",
                                      ORVINTA_DEFAULT_PLUGIN_DIR);
  const QCommandLineOption scene("scene", "A JSON scene file (default: the built-in scene).",
                                 "json");
  const QCommandLineOption takes("takes-dir", "Where recorded takes go (default: ./takes).", "dir",
                                 "takes");
  const QCommandLineOption fallback(
      "fallback-takes-dir",
      "Where a take goes when the takes folder cannot be written (default: ~/orvinta-takes,\n"
      "then the temporary folder).",
      "dir");
  const QCommandLineOption server("server",
                                  "Fills the panel's server field (host:port) until the plug-in "
                                  "first connects; a script's connect goes there.",
                                  "address");
  const QCommandLineOption measure(
      "measure", "Report viewport paint times and the longest event-loop stall at the end.");
  const QCommandLineOption headless("headless", "Run offscreen and follow the script.");
  const QCommandLineOption script("script", "Script text, or a file holding it.", "text-or-file");
  const QCommandLineOption screenshot("screenshot", "PNG the script's screenshot step writes.",
                                      "png", "screenshot.png");
  parser.addOptions(
      {help, plugin_dir, scene, takes, fallback, server, measure, headless, script, screenshot});

  ParsedOptions parsed;
  if (!parser.parse(arguments)) {
    parsed.exit_code = 2;
    parsed.message = parser.errorText() + "\n";
    return parsed;
  }
  if (parser.isSet(help)) {
    parsed.message = parser.helpText();
    return parsed;
  }
  HostOptions options;
  options.plugin_dir = parser.value(plugin_dir);
  options.scene = parser.value(scene);
  options.takes_dir = parser.value(takes);
  options.fallback_takes_dir = parser.value(fallback);
  options.server = parser.value(server);
  options.measure = parser.isSet(measure);
  options.headless = parser.isSet(headless);
  options.command_script = parser.value(script);
  options.screenshot = parser.value(screenshot);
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

}  // namespace orvinta::standin::host
