#include "command_runner.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <span>
#include <string>

#include "avatar_scene.h"
#include "host_link_stats.h"
#include "host_window.h"
#include "menu_names.h"
#include "mocap_manager.h"
#include "panel_widget_lookup.h"
#include "python_host.h"
#include "refusals.h"
#include "widget_names.h"

namespace orvinta::standin::app {
namespace {

// The widget a step needs; its absence fails the step.
template <class Widget>
Widget& require_panel_widget(QMainWindow& window, const QString& object_name) {
  // Callers use the returned reference at once and look the widget up again for the next action,
  // so none is held while events run.
  Widget* widget = find_panel_widget<Widget>(window, object_name);
  if (!widget) throw StepFailure("the panel has no widget '" + object_name.toStdString() + "'");
  return *widget;
}

std::string listed(std::span<const char* const> names) {
  std::string list;
  for (const char* name : names) list += (list.empty() ? "" : ", ") + std::string(name);
  return list;
}

// Seconds. Long enough for a loaded machine: a step that works never reaches
// them, and a refused link ends its wait at once.
constexpr double kConnectTimeout = 30.0, kButtonTimeout = 10.0;
// Each wait gives the event loop slices of this length and tests its condition between them.
constexpr int kPollMs = 20;

// Nothing clears this flag: once it is set, a later run() also returns 1 before its first step.
bool& aborted() {
  static bool flag = false;
  return flag;
}

// Runs the event loop until `done` holds or `seconds` pass.
bool wait_until(const std::function<bool()>& done, double seconds) {
  QElapsedTimer clock;
  clock.start();
  // The condition is tested before the clock, so one that already holds costs no wait, and one
  // that comes true during the last slice still counts as success.
  while (!done()) {
    if (clock.elapsed() > seconds * 1000 || aborted()) return false;
    pump_events(kPollMs / 1000.0);
  }
  return true;
}

// The plug-in's last log entry, to say why a step did not take.
std::string last_log(QMainWindow& window) {
  auto* log = find_panel_widget<QTextEdit>(window, state::widget_name::log_view);
  if (!log) return "";
  const QStringList lines = log->toPlainText().split('\n', Qt::SkipEmptyParts);
  return lines.isEmpty() ? "" : " (panel log: " + lines.last().toStdString() + ")";
}

// On a live link, or while a lost one is tried again, the connect button is
// the one that ends it.
bool plugin_holds_link() {
  return plugin_flag("connected") || plugin_link_state() == "reconnecting";
}

}  // namespace

void abort_commands() {
  // Only sets the flag: a pump already under way is not cut short by it, but the next one returns
  // at once.
  aborted() = true;
}

void pump_events(double seconds) {
  if (aborted()) return;
  QEventLoop loop;
  // The loop is the timer's receiver, so a shot still pending when the loop is destroyed is
  // dropped with it.
  QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
  loop.exec();
}

CommandRunner::CommandRunner(HostWindow& window, QString screenshot_path)
    : window_(window), screenshot_path_(std::move(screenshot_path)) {}

int CommandRunner::run(const std::vector<logic::CommandStep>& steps) {
  for (const logic::CommandStep& step : steps) {
    QString args;
    for (const auto& arg : step.args) args += " " + QString::fromStdString(arg);
    if (aborted()) return 1;
    window_.host_line(QString("script: %1%2").arg(logic::verb_name(step.verb), args));
    try {
      // Quitting ends a recording the way Stop does, so its take is saved.
      if (step.verb == logic::Verb::Quit) {
        quit_reached_ = true;
        stop();
        return 0;
      }
      run_step(step);
    } catch (const std::exception& error) {
      window_.host_line(QString("script failed at step %1 (%2): %3")
                            .arg(step.line)
                            .arg(logic::verb_name(step.verb), error.what()),
                        true);
      return 1;
    }
  }
  return 0;
}

void CommandRunner::run_step(const logic::CommandStep& step) {
  const auto arg = [&](const char* fallback) {
    return QString::fromStdString(step.args.empty() ? fallback : step.args[0]);
  };
  switch (step.verb) {
    case logic::Verb::Menu:
      return trigger_menu(arg(state::menu_name::open_panel));
    case logic::Verb::Connect:
      // Without an address: the one the host was started for (--server).
      return connect_to(!step.args.empty()                   ? arg("")
                        : window_.server_address().isEmpty() ? QString("127.0.0.1:8765")
                                                             : window_.server_address());
    case logic::Verb::Disconnect:
      return disconnect();
    case logic::Verb::Preview:
      return capture(false, step.seconds);
    case logic::Verb::Record:
      return capture(true, step.seconds);
    case logic::Verb::Stop:
      return stop();
    case logic::Verb::Wait:
      return pump_events(step.seconds);
    case logic::Verb::Click:
      return click(arg(""));
    case logic::Verb::ClosePanel:
      return close_panel();
    case logic::Verb::Select:
      return select(arg(""), step.args[1]);
    case logic::Verb::Refuse:
      return refuse(step.args[0], step.args.size() > 1 ? step.args[1] : "1");
    case logic::Verb::RemoveAvatar:
      return remove_avatar(step.args[0]);
    case logic::Verb::Screenshot:
      return save_screenshot(step.args.empty() ? screenshot_path_ : arg(""));
    case logic::Verb::Quit:
      return;
  }
}

void CommandRunner::trigger_menu(const QString& object_name) {
  const auto actions = window_.findChildren<QAction*>(object_name);
  if (actions.isEmpty()) {
    const bool loaded = !window_.findChildren<QAction*>(state::menu_name::open_panel).isEmpty();
    throw StepFailure("no menu entry '" + object_name.toStdString() + "': " +
                      (loaded ? "the plug-in's are " + listed(state::menu_name::actions)
                              : std::string("the plug-in added none (did it load?)")));
  }
  actions.last()->trigger();
  pump_events(0.05);
}

void CommandRunner::connect_to(const QString& address) {
  const auto linked = [] { return plugin_flag("connected"); };
  if (linked()) return;
  require_panel_widget<QLineEdit>(window_, state::widget_name::server_edit).setText(address);
  require_panel_widget<QAbstractButton>(window_, state::widget_name::connect_button).click();
  // The attempt is over when the host's client is down again without a link.
  wait_until([&] { return linked() || host_link_stats().state == LinkState::Down; },
             kConnectTimeout);
  if (!linked())
    throw StepFailure("never connected to " + address.toStdString() + last_log(window_));
}

// As a user does: the connect button, while the plug-in holds the link.
void CommandRunner::disconnect() {
  if (!plugin_holds_link()) return;
  require_panel_widget<QAbstractButton>(window_, state::widget_name::connect_button).click();
  if (!wait_until([] { return !plugin_holds_link(); }, kButtonTimeout))
    throw StepFailure("the link did not close" + last_log(window_));
}

void CommandRunner::capture(bool record, double seconds) {
  stop();  // the mode buttons are locked while a capture runs
  require_panel_widget<QRadioButton>(
      window_, record ? state::widget_name::record_button : state::widget_name::preview_button)
      .setChecked(true);
  require_panel_widget<QAbstractButton>(window_, state::widget_name::start_button).click();
  if (!wait_until([] { return plugin_flag("do_mocap"); }, kButtonTimeout))
    throw StepFailure(std::string(record ? "recording" : "preview") + " did not start" +
                      last_log(window_));
  pump_events(seconds);
}

void CommandRunner::stop() {
  if (!plugin_flag("do_mocap")) return;
  const auto takes_before = window_.takes().size();
  const bool recording = MocapManagerModel::instance().state() == MocapState::Record;
  require_panel_widget<QAbstractButton>(window_, state::widget_name::start_button).click();
  if (!wait_until([] { return !plugin_flag("do_mocap"); }, kButtonTimeout))
    throw StepFailure("capture did not stop" + last_log(window_));
  if (recording && window_.takes().size() == takes_before)
    throw StepFailure("the recording ended without a take");
  if (recording && window_.takes().back().bvh.empty())
    throw StepFailure("the take holds no body frame: did the stream reach the body device?");
}

void CommandRunner::click(const QString& object_name) {
  auto* button = find_panel_widget<QAbstractButton>(window_, object_name);
  if (!button)
    throw StepFailure("the panel has no button '" + object_name.toStdString() +
                      "' to click; a script clicks " + listed(state::widget_name::clickable));
  button->click();
  pump_events(0.05);
}

// As the user does with the dock's close button: the host deletes the dock
// and the panel in it.
void CommandRunner::close_panel() {
  QWidget* inside = &require_panel_widget<QLineEdit>(window_, state::widget_name::server_edit);
  while (inside && !qobject_cast<QDockWidget*>(inside)) inside = inside->parentWidget();
  if (!inside) throw StepFailure("the panel is in no dock window");
  inside->close();
  pump_events(0.05);
}

void CommandRunner::select(const QString& object_name, const std::string& row) {
  auto& box = require_panel_widget<QComboBox>(window_, object_name);
  bool whole = false;
  const int index = QString::fromStdString(row).toInt(&whole);
  if (!whole || index < 0 || index >= box.count())
    throw StepFailure("'" + object_name.toStdString() + "' has no row " + row);
  box.setCurrentIndex(index);
  pump_events(0.05);
}

// The host refusing its next calls of `call`, as a host that cannot carry them out.
void CommandRunner::refuse(const std::string& call, const std::string& times) {
  bool whole = false;
  const int count = QString::fromStdString(times).toInt(&whole);
  if (!whole) throw StepFailure("'" + times + "' is not a count of calls");
  refuse_call(call, "refused by the script's refuse step", count);
}

void CommandRunner::remove_avatar(const std::string& name) {
  if (!orvinta::standin::remove_avatar(name))
    throw StepFailure("the scene has no avatar '" + name + "'");
  pump_events(0.05);
}

void CommandRunner::save_screenshot(const QString& path) {
  pump_events(0.3);  // let the status bar and the last frames repaint
  // The format is given explicitly, so the file is a PNG whatever the extension of its path.
  if (!window_.grab().save(path, "PNG"))
    throw StepFailure("cannot save the screenshot to " + path.toStdString());
  // Recorded only after a successful save, so screenshot() does not name a file that failed to be
  // written.
  screenshot_saved_ = path;
  window_.host_line("screenshot saved to " + path);
}

}  // namespace orvinta::standin::app
