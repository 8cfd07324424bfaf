#include "host_session.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "host_window.h"
#include "python_host.h"
#include "script_console.h"
#include "script_runner.h"

namespace orvinta::standin::host {
namespace {

QString device_line(const char* name, const DeviceTally& tally) {
  return QString("  %1: %2 frames received, %3 applied, average %4 fps")
      .arg(name)
      .arg(tally.received)
      .arg(tally.applied)
      .arg(tally.average_rate(), 0, 'f', 1);
}

void print_summary(HostWindow& window, const ScriptRunner& runner, int code) {
  QStringList lines{"summary:", device_line("body device", window.tally().body()),
                    device_line("face device", window.tally().face())};
  for (const TakeFiles& take : window.takes())
    for (const auto& path : {take.bvh, take.csv})
      if (!path.empty()) lines << "  take file: " + QString::fromStdString(path.string());
  if (window.takes().empty()) lines << "  take file: none";
  lines << "  screenshot: " + (runner.screenshot().isEmpty() ? "none" : runner.screenshot());
  lines << QString("  script: %1").arg(code == 0 ? "ok" : "FAILED");
  for (const QString& line : lines) window.host_line(line);
}

bool load_scene(HostWindow& window, const QString& path) {
  if (path.isEmpty()) return true;
  try {
    set_scene(load_scene_file(path.toStdString()));
    return true;
  } catch (const std::exception& error) {
    window.host_line(QString("cannot load the scene: ") + error.what(), true);
    return false;
  }
}

}  // namespace

int run_host(const HostOptions& options, bool headless) {
  std::vector<ScriptStep> steps;
  const bool scripted = headless || !options.script.isEmpty();
  try {
    if (scripted) steps = parse_script(script_text(options).toStdString());
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "orvinta-host: script: %s\n", error.what());
    return 2;
  }
  HostWindow window(options.takes_dir.toStdString());
  set_main_window(&window);
  install_console_streams(
      [&window](std::string_view text, bool error) { window.console()->write(text, error); });
  if (!load_scene(window, options.scene)) return 2;
  window.show();
  window.host_line("loading the plug-in from " + options.plugin_dir);
  if (!load_plugin(options.plugin_dir.toStdString()))
    window.host_line("the plug-in did not load", true);
  if (!scripted) return QApplication::exec();

  ScriptRunner runner(window, options.screenshot);
  int code = 0;
  QTimer::singleShot(0, &window, [&] {
    code = runner.run(steps);
    print_summary(window, runner, code);
    if (headless) QApplication::exit(code);
  });
  const int loop_code = QApplication::exec();
  return headless ? code : loop_code;
}

}  // namespace orvinta::standin::host
