#include "host_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>

#include "script_console.h"
#include "viewport.h"

namespace orvinta::standin::host {
namespace {

constexpr int kStatusRefreshMs = 250;

QString path_text(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

}  // namespace

HostWindow::HostWindow(std::filesystem::path takes_dir)
    : takes_dir_(std::move(takes_dir)),
      console_(new ScriptConsole(this)),
      viewport_(new Viewport(this)) {
  setObjectName("host_main_window");
  setWindowTitle("Orvinta MoCap stand-in host");
  setCentralWidget(viewport_);
  setDockOptions(AnimatedDocks | AllowTabbedDocks);
  addDockWidget(Qt::BottomDockWidgetArea, console_);
  build_menus();
  build_status_bar();
  resize(1280, 800);

  MocapManagerModel& manager = MocapManagerModel::instance();
  manager.on_frame = [this] { on_frame(); };
  manager.on_take_finished = [this](const Take& take) { on_take(take); };
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &HostWindow::refresh_status);
  timer->start(kStatusRefreshMs);
}

HostWindow::~HostWindow() {
  MocapManagerModel& manager = MocapManagerModel::instance();
  manager.on_frame = nullptr;
  manager.on_take_finished = nullptr;
}

void HostWindow::build_menus() {
  QMenu* file = menuBar()->addMenu("&File");
  file->addAction("Save &Screenshot...", this, [this] {
    const QString path =
        QFileDialog::getSaveFileName(this, "Save screenshot", "screenshot.png", "PNG (*.png)");
    if (!path.isEmpty() && grab().save(path, "PNG")) host_line("screenshot saved to " + path);
  });
  file->addAction("&Quit", qApp, &QApplication::quit, QKeySequence::Quit);
  QMenu* view = menuBar()->addMenu("&View");
  view->addAction(console_->toggleViewAction());
  view->addAction("Reset &Camera", this, [this] {
    viewport_->camera() = OrbitCamera{};
    viewport_->update();
  });
  // RLPy's RUi.AddMenu finds the plug-in menu by this object name.
  menuBar()->addMenu("&Plugins")->setObjectName("rlpy_menu_plugins");
}

void HostWindow::build_status_bar() {
  state_label_ = new QLabel(this);
  rate_label_ = new QLabel(this);
  frames_label_ = new QLabel(this);
  for (QLabel* label : {state_label_, rate_label_, frames_label_})
    statusBar()->addPermanentWidget(label);
  refresh_status();
}

void HostWindow::host_line(const QString& line, bool error) {
  const std::string text = "[host] " + line.toStdString() + "\n";
  std::fputs(text.c_str(), error ? stderr : stdout);
  std::fflush(error ? stderr : stdout);
  console_->write(text, error);
}

void HostWindow::on_frame() {
  const MocapManagerModel& manager = MocapManagerModel::instance();
  tally_.update(manager);
  // Idle holds the last pose: only a running manager moves the avatar.
  if (manager.state() != MocapState::Idle || viewport_->pose().joints.empty())
    viewport_->set_pose(current_device_pose());
}

void HostWindow::on_take(const Take& take) {
  try {
    const TakeFiles files = write_take(takes_dir_, take, std::chrono::system_clock::now());
    takes_.push_back(files);
    QString where;
    for (const auto& path : {files.bvh, files.csv})
      if (!path.empty()) where += (where.isEmpty() ? "" : ", ") + path_text(path);
    if (where.isEmpty()) {
      host_line("take of " + QString::fromStdString(take.avatar) +
                " held no frames; nothing written");
      return;
    }
    host_line(QString("take saved (%1 body, %2 face frames): %3")
                  .arg(take.body.size())
                  .arg(take.face.size())
                  .arg(where));
    statusBar()->showMessage("Take saved to " + where);
  } catch (const std::exception& error) {
    host_line(QString("take not saved: ") + error.what(), true);
    statusBar()->showMessage(QString("Take not saved: ") + error.what());
  }
}

void HostWindow::refresh_status() {
  const MocapManagerModel& manager = MocapManagerModel::instance();
  tally_.update(manager);
  state_label_->setText(QString("Capture: %1").arg(mocap_state_name(manager.state())));
  rate_label_->setText(QString("Body %1 fps | Face %2 fps")
                           .arg(tally_.body().meter.rate(), 0, 'f', 1)
                           .arg(tally_.face().meter.rate(), 0, 'f', 1));
  frames_label_->setText(QString("Frames received: body %1, face %2")
                             .arg(tally_.body().received)
                             .arg(tally_.face().received));
  const ViewportPose& pose = viewport_->pose();
  viewport_->set_caption(pose.avatar.empty()
                             ? QString()
                             : QString("%1 — %2").arg(QString::fromStdString(pose.avatar),
                                                      mocap_state_name(manager.state())));
  if (manager.state() == MocapState::Idle && pose.joints.empty())
    viewport_->set_pose(current_device_pose());
}

}  // namespace orvinta::standin::host
