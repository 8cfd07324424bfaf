// The stand-in host's main window: the plug-in menu, the dock area for the
// plug-in's panel, the live viewport, the Python console and the status bar.
#pragma once

#include <QDockWidget>
#include <QMainWindow>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <optional>
#include <vector>

#include "device_pose.h"
#include "discard_report.h"
#include "frame_tally.h"
#include "mocap_manager.h"
#include "repaint_pacer.h"
#include "take_files.h"
#include "take_saver.h"

namespace orvinta::standin::app {

class HostStatusBar;

class PythonConsole;
class Viewport;

class HostWindow : public QMainWindow {
 public:
  // Takes go to `takes_dir`, or to the first of `fallback_dirs` that can be
  // written when it cannot.
  explicit HostWindow(std::filesystem::path takes_dir,
                      std::vector<std::filesystem::path> fallback_dirs = {});
  ~HostWindow() override;

  PythonConsole* console() const { return console_; }
  Viewport* viewport() const { return viewport_; }
  HostStatusBar* status() const { return status_; }
  const FrameTally& tally() const { return tally_; }
  const std::vector<logic::TakeFiles>& takes() const { return takes_; }
  // A line from the host itself, on the console and the real stdout.
  void host_line(const QString& line, bool error = false);
  void show_message(const QString& message, bool error = false);

  // With a user at the window, closing during a recording asks what to do
  // with the take; without one, the take is saved.
  void set_interactive(bool interactive) { interactive_ = interactive; }
  // Filled into the plug-in's server field whenever its panel is shown, until
  // the plug-in first connects; a script's `connect` goes there.
  void set_server_address(const QString& address) { server_address_ = address; }
  const QString& server_address() const { return server_address_; }
  // Ends a running capture through the plug-in's own button where it shows
  // one, so the panel follows; a recording's take is saved.
  void stop_capture();
  // Brings the viewport up to the devices now instead of at the next repaint.
  void sync_viewport();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  enum class CloseChoice { Save, Discard, KeepRecording };
  CloseChoice ask_about_take();
  void build_menus();
  void on_frame();
  void on_state_changed(MocapState state);
  void on_take(const Take& take);
  void fill_server_field(QDockWidget* dock);
  void refresh_status();
  bool devices_changed() const;

  logic::TakeSaver saver_;
  PythonConsole* console_;
  Viewport* viewport_;
  HostStatusBar* status_;
  FrameTally tally_;
  DiscardReport discards_;
  std::vector<logic::TakeFiles> takes_;
  logic::RepaintPacer pacer_;
  QTimer repaint_;  // the wait of a frame that came before its refresh slot
  DevicePoseReader poses_;
  bool live_frame_pending_ = false;
  // What the viewport shows was posed from these devices, by a running
  // capture (live) or at rest.
  const void *posed_body_ = nullptr, *posed_face_ = nullptr;
  bool posed_live_ = false;
  std::string posed_avatar_;
  bool interactive_ = false;
  QString server_address_;
  struct Recording {
    Clock::time_point started;
    QString take_name;
  };
  std::optional<Recording> recording_;
};

}  // namespace orvinta::standin::app
