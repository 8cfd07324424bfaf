// Follows the host's command script (--script) through the plug-in's real widgets while the Qt
// event loop runs: menu entry, connect, preview, record, stop, screenshot.
#pragma once

#include <QString>
#include <stdexcept>
#include <string>
#include <vector>

#include "command_script.h"

namespace orvinta::standin::app {

class HostWindow;

struct StepFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class CommandRunner {
 public:
  CommandRunner(HostWindow& window, QString screenshot_path);
  // Runs every step up to `quit` or the end; 0 when all of them succeeded.
  // A failing step is reported on the console and ends the run.
  int run(const std::vector<logic::CommandStep>& steps);
  const QString& screenshot() const { return screenshot_saved_; }
  // True once a `quit` step ran: the host ends, window or not.
  bool quit_reached() const { return quit_reached_; }

 private:
  void run_step(const logic::CommandStep& step);
  void trigger_menu(const QString& object_name);
  void connect_to(const QString& address);
  void disconnect();
  void capture(bool record, double seconds);
  void stop();
  void click(const QString& object_name);
  void close_panel();
  void select(const QString& object_name, const std::string& row);
  void refuse(const std::string& call, const std::string& times);
  void remove_avatar(const std::string& name);
  void save_screenshot(const QString& path);

  HostWindow& window_;
  QString screenshot_path_, screenshot_saved_;
  bool quit_reached_ = false;
};

// Runs the Qt event loop for `seconds`.
void pump_events(double seconds);

// Ends every running command script after its current step (the session is ending).
void abort_commands();

}  // namespace orvinta::standin::app
