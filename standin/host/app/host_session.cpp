/*
 * Runs one host session from start to exit code. A command script, if there is one, is parsed
 * before any window exists; then the window is built, registered and given its scene, and the
 * plug-in is loaded into it. From there the event loop drives everything: either a user works at
 * the window until it quits, or a zero timer starts the script inside the loop. Both paths stop a
 * running capture before printing the summary, because stopping is what saves a recording and adds
 * it to the window's takes. A quit signal cuts across either path, and its code wins over the
 * others.
 */
#include "host_session.h"

#include <QApplication>
#include <QDir>
#include <QSize>
#include <QStringList>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "avatar_scene.h"
#include "command_runner.h"
#include "host_link_stats.h"
#include "host_window.h"
#include "loop_watch.h"
#include "panel_widget_lookup.h"
#include "python_console.h"
#include "python_host.h"
#include "quit_signals.h"
#include "viewport.h"
#include "widget_names.h"
#include "window_registration.h"

namespace orvinta::standin::app {
namespace {

constexpr QSize kHeadlessWindowSize(1680, 860);

QString device_line(const char* name, const DeviceTally& tally) {
  return QString("  %1: %2 frames received, %3 applied, average %4 fps")
      .arg(name)
      .arg(tally.received)
      .arg(tally.applied)
      .arg(tally.average_rate(), 0, 'f', 1);
}

// Without a watch nothing was measured, so the list is empty and the summary gains no lines. The
// mean falls back to 0 when nothing was painted, which avoids dividing by zero.
QStringList measure_lines(const HostWindow& window, const LoopWatch* watch) {
  if (!watch) return {};
  const PaintStats& paints = window.viewport()->paint_stats();
  const HostLinkStats& link = host_link_stats();
  return {QString("  viewport: %1 paints, mean %2 ms, longest %3 ms")
              .arg(paints.paints)
              .arg(paints.paints ? paints.total_ms / static_cast<double>(paints.paints) : 0.0, 0,
                   'f', 3)
              .arg(paints.max_ms, 0, 'f', 3),
          QString("  link: %1 items, %2 frames received, %3 items (%4 bytes) discarded by the host")
              .arg(link.items_received)
              .arg(link.frames_received)
              .arg(link.items_dropped)
              .arg(link.bytes_dropped),
          QString("  longest event-loop stall while streaming: %1 ms")
              .arg(watch->longest_stall_ms(), 0, 'f', 1),
          QString("  longest wait between applied frames: body %1 s, face %2 s")
              .arg(window.tally().body().longest_gap_s, 0, 'f', 2)
              .arg(window.tally().face().longest_gap_s, 0, 'f', 2)};
}

// The plug-in's reports of its takes, as its panel logs them.
QStringList take_report_lines(QMainWindow& window) {
  // Null when the window holds no such log view; the summary then just lacks these lines.
  auto* log = find_panel_widget<QTextEdit>(window, state::widget_name::log_view);
  if (!log) return {};
  QStringList lines;
  for (const QString& line : log->toPlainText().split('\n'))
    if (line.startsWith("Take: ")) lines << "  panel: " + line;
  return lines;
}

// A null runner means no script was followed, so the screenshot and script lines are left out.
void print_summary(HostWindow& window, const CommandRunner* runner, int code,
                   const LoopWatch* watch) {
  QStringList lines{"summary:", device_line("body device", window.tally().body()),
                    device_line("face device", window.tally().face())};
  for (const logic::TakeFiles& take : window.takes())
    for (const auto& path : {take.bvh, take.csv})
      if (!path.empty()) lines << "  take file: " + QString::fromStdString(path.string());
  if (window.takes().empty()) lines << "  take file: none";
  lines << take_report_lines(window);
  lines << measure_lines(window, watch);
  if (runner) {
    lines << "  screenshot: " + (runner->screenshot().isEmpty() ? "none" : runner->screenshot());
    lines << QString("  script: %1").arg(code == 0 ? "ok" : "FAILED");
  }
  for (const QString& line : lines) window.host_line(line);
}

// An empty path counts as success and leaves the current scene alone. Errors are reported through
// the window, so it has to exist first.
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

// In order of preference: the folder from the options, or the one in the home directory, then one
// in the system's temporary directory.
std::vector<std::filesystem::path> fallback_dirs(const HostOptions& options) {
  const QString first = options.fallback_takes_dir.isEmpty()
                            ? QDir::home().filePath("orvinta-takes")
                            : options.fallback_takes_dir;
  return {first.toStdString(), QDir::temp().filePath("orvinta-takes").toStdString()};
}

}  // namespace

int run_host(const HostOptions& options, bool headless) {
  std::vector<logic::CommandStep> steps;
  const bool follows_commands = headless || !options.command_script.isEmpty();
  try {
    if (follows_commands)
      steps = logic::parse_command_script(command_script_text(options).toStdString());
  } catch (const std::invalid_argument& error) {
    std::fprintf(stderr, "orvinta-host: script: %s\n", error.what());
    return 2;
  }
  HostWindow window(options.takes_dir.toStdString(), fallback_dirs(options));
  window.set_interactive(!headless);
  // Offscreen text is set in a wider font than on a desktop: the headless
  // window is wide enough that the status fields of a long session fit.
  if (headless) window.resize(kHeadlessWindowSize);
  window.set_server_address(options.server);
  set_main_window(&window);
  install_console_streams(
      [&window](std::string_view text, bool error) { window.console()->write(text, error); });
  if (!load_scene(window, options.scene)) return 2;
  window.show();
  window.host_line("loading the plug-in from " + options.plugin_dir);
  // A failed load is reported but does not end the run: the window stays usable and a script is
  // still followed.
  if (!load_plugin(options.plugin_dir.toStdString()))
    window.host_line("the plug-in did not load", true);
  std::unique_ptr<LoopWatch> watch;
  // The window is the parent, yet the pointer owns the watch: declared after the window, it is
  // destroyed first and leaves the parent's child list, so it is not deleted twice.
  if (options.measure) watch = std::make_unique<LoopWatch>(&window);

  int signal_code = 0;
  on_quit_signals(&window, [&](int signo) {
    window.host_line(QString("signal %1: ending the session, saving a recording").arg(signo));
    // The shell's convention for death by signal: SIGINT, number 2, gives 130.
    signal_code = 128 + signo;
    abort_commands();
    window.stop_capture();
    QApplication::exit(signal_code);
  });
  if (!follows_commands) {
    const int loop_code = QApplication::exec();
    window.stop_capture();
    if (watch) print_summary(window, nullptr, loop_code, watch.get());
    return signal_code ? signal_code : loop_code;
  }

  CommandRunner runner(window, options.screenshot);
  int code = 0;
  // The timer fires only once exec() runs, which matters because exit() has no effect before the
  // loop has started. The captured locals outlive the loop, as exec() returns within this
  // function.
  QTimer::singleShot(0, &window, [&] {
    code = runner.run(steps);
    window.stop_capture();  // a recording the script left running is saved
    print_summary(window, &runner, code, watch.get());
    // With a visible window, a script that does not reach a quit step leaves the window open for
    // the user, and the loop's own code is returned later.
    if (headless || runner.quit_reached()) QApplication::exit(code);
  });
  const int loop_code = QApplication::exec();
  if (signal_code) return signal_code;
  return headless || runner.quit_reached() ? code : loop_code;
}

}  // namespace orvinta::standin::app
