// The host's command line.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace orvinta::standin::app {

struct HostOptions {
  QString plugin_dir;
  QString scene;  // empty: RLPy's built-in scene
  QString takes_dir = "takes";
  QString fallback_takes_dir;  // empty: <home>/orvinta-takes
  QString server;              // filled into the panel's server field
  bool measure = false;        // report paint times and event-loop stalls
  bool headless = false;
  QString command_script;  // text or a file; empty: the default one when headless
  QString screenshot = "screenshot.png";
};

struct ParsedOptions {
  std::optional<HostOptions> options;  // empty when the program should exit
  int exit_code = 0;
  QString message;  // help text or the error
};

ParsedOptions parse_host_options(const QStringList& arguments);

// The command script to follow: the option's file if it names one, else its text.
QString command_script_text(const HostOptions& options);

bool has_display();

}  // namespace orvinta::standin::app
