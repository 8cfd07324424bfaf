// The stand-in host's main window: the plug-in menu, the dock area for the
// plug-in's panel, the live viewport, the script console and the status bar.
#pragma once

#include <QMainWindow>
#include <QString>
#include <filesystem>
#include <vector>

#include "frame_tally.h"
#include "take_files.h"

class QLabel;

namespace orvinta::standin::host {

class ScriptConsole;
class Viewport;

class HostWindow : public QMainWindow {
 public:
  explicit HostWindow(std::filesystem::path takes_dir);
  ~HostWindow() override;

  ScriptConsole* console() const { return console_; }
  Viewport* viewport() const { return viewport_; }
  const FrameTally& tally() const { return tally_; }
  const std::vector<TakeFiles>& takes() const { return takes_; }
  // A line from the host itself, on the console and the real stdout.
  void host_line(const QString& line, bool error = false);

 private:
  void build_menus();
  void build_status_bar();
  void on_frame();
  void on_take(const Take& take);
  void refresh_status();

  std::filesystem::path takes_dir_;
  ScriptConsole* console_;
  Viewport* viewport_;
  QLabel *state_label_, *rate_label_, *frames_label_;
  FrameTally tally_;
  std::vector<TakeFiles> takes_;
};

}  // namespace orvinta::standin::host
