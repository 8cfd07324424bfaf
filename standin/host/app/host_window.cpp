#include "host_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <chrono>
#include <cstdio>

#include "device_pose.h"
#include "host_link_stats.h"
#include "host_status_bar.h"
#include "mocap_manager.h"
#include "panel_widget_lookup.h"
#include "python_console.h"
#include "python_host.h"
#include "viewport.h"
#include "widget_names.h"
#include "window_registration.h"

namespace orvinta::standin::app {
namespace {

constexpr int kStatusRefreshMs = 250;
constexpr int kConsoleHeight = 130;

QString path_text(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

// The screen's refresh period: the viewport never repaints faster.
logic::RepaintPacer::Clock::duration refresh_period() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double hz = screen && screen->refreshRate() > 1 ? screen->refreshRate() : 60.0;
  return std::chrono::duration_cast<logic::RepaintPacer::Clock::duration>(
      std::chrono::duration<double>(1.0 / hz));
}

// Whose pose the viewport shows, and whether a capture drives it: a pose
// held while idle is not passed off as a live one.
QString caption_text(const std::string& avatar, MocapState state, bool posed_live) {
  if (avatar.empty()) return {};
  const QString name = QString::fromStdString(avatar);
  if (state != MocapState::Idle) return QString("%1 — %2").arg(name, mocap_state_name(state));
  return name + (posed_live ? " — idle: the last captured pose, not live"
                            : " — idle: rest pose, not captured");
}

// Why a take ended, when the link's end ended it.
QString ended_by_link() {
  const HostLinkStats& link = host_link_stats();
  if (link.state == LinkState::Up || link.ended_by.empty()) return {};
  return QString::fromStdString(link.ended_by);
}

QString files_text(const logic::TakeFiles& files) {
  QString where;
  for (const auto& path : {files.bvh, files.csv})
    if (!path.empty()) where += (where.isEmpty() ? "" : ", ") + path_text(path);
  return where;
}

}  // namespace

HostWindow::HostWindow(std::filesystem::path takes_dir,
                       std::vector<std::filesystem::path> fallback_dirs)
    : saver_(std::move(takes_dir), std::move(fallback_dirs)),
      console_(new PythonConsole(this)),
      viewport_(new Viewport(this)),
      status_(new HostStatusBar(this)),
      pacer_(refresh_period()) {
  setObjectName("host_main_window");
  setWindowTitle("Orvinta MoCap stand-in host");
  setCentralWidget(viewport_);
  setStatusBar(status_);
  setDockOptions(AnimatedDocks | AllowTabbedDocks);
  addDockWidget(Qt::BottomDockWidgetArea, console_);
  // The plug-in's panel (right) is the tallest dock: it gets the full height,
  // the console only the viewport's width, so the panel fits the window.
  setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
  build_menus();
  // Tall enough that the panel has room for its status line to wrap while
  // streaming: a window at its minimum height would grow, and repaint whole.
  resize(1280, 860);
  resizeDocks({console_}, {kConsoleHeight}, Qt::Vertical);  // the rest is the viewport's

  MocapManagerModel& manager = MocapManagerModel::instance();
  manager.on_frame = [this] { on_frame(); };
  manager.on_take_finished = [this](const Take& take) { on_take(take); };
  manager.on_state_changed = [this](MocapState state) { on_state_changed(state); };
  set_dock_shown_hook([this](QDockWidget* dock) { fill_server_field(dock); });
  repaint_.setSingleShot(true);
  // A coarse timer may fire 5% late, past the next frame.
  repaint_.setTimerType(Qt::PreciseTimer);
  connect(&repaint_, &QTimer::timeout, this, &HostWindow::sync_viewport);
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &HostWindow::refresh_status);
  timer->start(kStatusRefreshMs);
  refresh_status();
}

HostWindow::~HostWindow() {
  MocapManagerModel& manager = MocapManagerModel::instance();
  manager.on_frame = nullptr;
  manager.on_take_finished = nullptr;
  manager.on_state_changed = nullptr;
  set_dock_shown_hook(nullptr);
}

void HostWindow::build_menus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->addAction("Save &Screenshot...", this, [this] {
    const QString path =
        QFileDialog::getSaveFileName(this, "Save screenshot", "screenshot.png", "PNG (*.png)");
    if (!path.isEmpty() && grab().save(path, "PNG")) host_line("screenshot saved to " + path);
  });
  // Through close(), so that a recording is not thrown away unasked.
  file->addAction("&Quit", this, &QWidget::close, QKeySequence::Quit);
  QMenu* view = menuBar()->addMenu("&View");
  view->addAction(console_->toggleViewAction());
  QAction* follow =
      view->addAction("&Follow Hips", this, [this](bool on) { viewport_->set_follow(on); });
  follow->setCheckable(true);
  follow->setChecked(viewport_->follows());
  // Unchecked, the camera stays put: F fixes it or lets it turn again.
  QAction* turn = view->addAction(
      "&Turn with Performer", this, [this](bool on) { viewport_->set_turn_with_performer(on); },
      Qt::Key_F);
  turn->setCheckable(true);
  turn->setChecked(viewport_->turns_with_performer());
  view->addAction(
          "&Front", this, [this] { viewport_->view_from(logic::ViewPreset::Front); }, Qt::Key_1)
      ->setObjectName("view_front_action");
  view->addAction(
          "&Side", this, [this] { viewport_->view_from(logic::ViewPreset::Side); }, Qt::Key_3)
      ->setObjectName("view_side_action");
  view->addAction(
          "&Top", this, [this] { viewport_->view_from(logic::ViewPreset::Top); }, Qt::Key_7)
      ->setObjectName("view_top_action");
  view->addAction("Reset &Camera", this, [this] { viewport_->reset_camera(); })
      ->setObjectName("view_reset_action");
  // Named, so that a script's "menu" step can choose them too.
  turn->setObjectName("view_turn_action");
  // RLPy's RUi.AddMenu finds the plug-in menu by this object name.
  menuBar()->addMenu("&Plugins")->setObjectName("rlpy_menu_plugins");
}

void HostWindow::host_line(const QString& line, bool error) {
  const std::string text = "[host] " + line.toStdString() + "\n";
  std::fputs(text.c_str(), error ? stderr : stdout);
  std::fflush(error ? stderr : stdout);
  console_->write(text, error);
}

void HostWindow::show_message(const QString& message, bool error) {
  status_->show_message(message, error);
}

void HostWindow::on_frame() {
  const MocapManagerModel& manager = MocapManagerModel::instance();
  tally_.update(manager);
  // Idle holds the last pose: only a running manager moves the avatar.
  if (manager.state() != MocapState::Idle) live_frame_pending_ = true;
  // A frame that comes while a repaint waits is shown by it.
  if (repaint_.isActive()) return;
  const auto wait = pacer_.wait_at(logic::RepaintPacer::Clock::now());
  if (wait == logic::RepaintPacer::Clock::duration::zero())
    sync_viewport();
  else
    repaint_.start(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
}

bool HostWindow::devices_changed() const {
  const MocapManagerModel& manager = MocapManagerModel::instance();
  const BodyDeviceModel* body = manager.body_device();
  return body != posed_body_ || manager.facial_device() != posed_face_ ||
         (body && body->avatar != posed_avatar_);
}

void HostWindow::sync_viewport() {
  repaint_.stop();
  // A new avatar set-up shows at once, live or not.
  const bool changed = devices_changed();
  if (!live_frame_pending_ && !changed) return;
  const bool live = live_frame_pending_;
  live_frame_pending_ = false;
  pacer_.repainted(logic::RepaintPacer::Clock::now());
  const MocapManagerModel& manager = MocapManagerModel::instance();
  posed_body_ = manager.body_device();
  posed_face_ = manager.facial_device();
  posed_avatar_ = manager.body_device() ? manager.body_device()->avatar : std::string();
  // An avatar set up while no capture runs stands at rest: the stream's last
  // frame on it was never captured.
  if (changed) posed_live_ = manager.state() != MocapState::Idle;
  if (live) posed_live_ = true;
  viewport_->set_pose(poses_.read(!posed_live_));
  viewport_->set_caption(caption_text(viewport_->pose().avatar, manager.state(), posed_live_));
}

void HostWindow::on_state_changed(MocapState state) {
  sync_viewport();  // the last live frames belong to the run that ended
  if (state != MocapState::Record) {
    recording_.reset();
    viewport_->set_record_badge(std::nullopt);
    refresh_status();
    return;
  }
  const BodyDeviceModel* body = MocapManagerModel::instance().body_device();
  const logic::TakeSaver::Start start =
      saver_.begin(body ? body->avatar : std::string(), std::chrono::system_clock::now());
  recording_ = Recording{Clock::now(), QString::fromStdString(start.take_name)};
  viewport_->set_notice({});
  host_line("recording take " + recording_->take_name + " into " + path_text(saver_.dir()));
  if (!start.problem.empty()) {
    const QString problem = QString::fromStdString(start.problem);
    host_line("the takes folder cannot be written: " + problem +
                  "; the take will go to a fallback folder at Stop",
              true);
    show_message("Takes folder not writable: " + problem, true);
  }
  refresh_status();
}

void HostWindow::on_take(const Take& take) {
  try {
    const logic::SavedTake saved = saver_.save(take);
    const logic::TakeFiles& files = saved.files;
    takes_.push_back(files);
    const QString where = files_text(files);
    const QString link_end = ended_by_link();
    if (!link_end.isEmpty()) host_line("the recording ended with the link: " + link_end, true);
    const QString ended = link_end.isEmpty() ? QString() : "Recording ended (" + link_end + "). ";
    if (where.isEmpty()) {
      host_line("take of " + QString::fromStdString(take.avatar) +
                " held no frames; nothing written");
      viewport_->set_notice(ended + "The take held no frames; nothing written");
      return;
    }
    host_line(QString("take saved (%1 body, %2 face frames): %3")
                  .arg(take.body.size())
                  .arg(take.face.size())
                  .arg(where));
    // The whole path, where the user looks when a take ends; it stays.
    viewport_->set_notice(ended + "Take saved: " + where);
    if (!saved.problem.empty()) {
      host_line("the takes folder could not be written (" + QString::fromStdString(saved.problem) +
                    "); the take went to the fallback " + path_text(saved.folder),
                true);
      show_message("Takes folder not writable; take saved to fallback " + where, true);
      return;
    }
    show_message(ended + "Take saved to " + where, !link_end.isEmpty());
  } catch (const std::exception& error) {
    host_line(QString("take not saved: ") + error.what(), true);
    show_message(QString("Take not saved: ") + error.what(), true);
    viewport_->set_notice(QString("Take not saved: ") + error.what());
  }
}

void HostWindow::stop_capture() {
  if (plugin_flag("do_mocap"))
    if (auto* start = find_panel_widget<QAbstractButton>(*this, state::widget_name::start_button))
      start->click();
  // Without the panel (or a plug-in that did not stop) the manager stops itself.
  MocapManagerModel& manager = MocapManagerModel::instance();
  if (manager.state() != MocapState::Idle) manager.stop();
}

HostWindow::CloseChoice HostWindow::ask_about_take() {
  QMessageBox box(QMessageBox::Warning, "Recording in progress",
                  "A take is being recorded" +
                      (recording_ ? " (" + recording_->take_name + ")" : QString()) +
                      ". Save it before closing?",
                  QMessageBox::NoButton, this);
  QPushButton* save = box.addButton("Save Take", QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton("Discard Take", QMessageBox::DestructiveRole);
  box.addButton("Keep Recording", QMessageBox::RejectRole);
  box.setDefaultButton(save);
  box.exec();
  if (box.clickedButton() == save) return CloseChoice::Save;
  if (box.clickedButton() == discard) return CloseChoice::Discard;
  return CloseChoice::KeepRecording;
}

void HostWindow::closeEvent(QCloseEvent* event) {
  MocapManagerModel& manager = MocapManagerModel::instance();
  if (manager.state() == MocapState::Record && interactive_) {
    const CloseChoice choice = ask_about_take();
    if (choice == CloseChoice::KeepRecording) return event->ignore();
    if (choice == CloseChoice::Discard) {
      manager.discard_take();
      host_line("take discarded on closing");
    }
  }
  stop_capture();
  event->accept();
}

// Only until the plug-in tried a server: from then on its panel shows the
// address it connects to.
void HostWindow::fill_server_field(QDockWidget* dock) {
  if (server_address_.isEmpty() || !dock || !host_link_stats().address.empty()) return;
  if (auto* field = dock->findChild<QLineEdit*>(state::widget_name::server_edit))
    field->setText(server_address_);
}

void HostWindow::refresh_status() {
  const MocapManagerModel& manager = MocapManagerModel::instance();
  tally_.update(manager);
  CaptureField capture{manager.state(), 0, {}};
  if (recording_) {
    capture.elapsed_s = std::chrono::duration<double>(Clock::now() - recording_->started).count();
    capture.take_name = recording_->take_name;
    viewport_->set_record_badge(RecordBadge{capture.elapsed_s, capture.take_name});
  }
  status_->refresh(host_link_stats(), capture, tally_);
  if (const auto discarded = discards_.update(host_link_stats())) host_line(*discarded, true);
  const ViewportPose& pose = viewport_->pose();
  viewport_->set_caption(caption_text(pose.avatar, manager.state(), posed_live_));
  if (devices_changed()) sync_viewport();
}

}  // namespace orvinta::standin::app
