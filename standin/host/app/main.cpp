// orvinta-host: the stand-in animation host for the Orvinta MoCap plug-in.
#include <pybind11/embed.h>

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

#include "host_options.h"
#include "host_session.h"

int main(int argc, char** argv) {
  using namespace orvinta::standin::app;
  ParsedOptions parsed;
  {
    // Only for the parser's help text; the platform is chosen after parsing.
    QCoreApplication parsing(argc, argv);
    parsed = parse_host_options(QCoreApplication::arguments());
  }
  if (!parsed.options) {
    std::fputs(parsed.message.toLocal8Bit().constData(), parsed.exit_code ? stderr : stdout);
    return parsed.exit_code;
  }
  const bool headless = parsed.options->headless || !has_display();
  if (headless) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's GLib event loop runs timers at idle priority once they have fired,
  // so a stream that keeps the socket and the posted events busy starves the
  // repaint and status timers; Qt's own loop runs due timers on every turn.
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
  QApplication app(argc, argv);
  // Declared after the application and before the window: Python objects the
  // window's widgets hold are released while the interpreter still runs.
  pybind11::scoped_interpreter python;
  return run_host(*parsed.options, headless);
}
