// The example capture server against the stand-in host with the plug-in
// loaded: the pose the body device holds has the right hand waving above the
// right shoulder while the left arm stays in the T-pose.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>

#include "command_runner.h"
#include "forward_kinematics.h"
#include "hang_bound.h"
#include "host_window.h"
#include "mocap_manager.h"
#include "python_host.h"
#include "window_registration.h"

namespace orvinta::standin::app {
namespace {
namespace fs = std::filesystem;

// The example run as a user runs it: `python capture_server.py 0`.
class ExampleServer {
 public:
  explicit ExampleServer(const QString& python) {
    process_.setProgram(python);
    process_.setArguments(
        {qEnvironmentVariable("ORVINTA_SOURCE_DIR") + "/examples/capture_server.py", "0"});
    process_.start();
    const QRegularExpression listening("listening on 127\\.0\\.0\\.1:(\\d+)");
    QString output;
    while (process_.waitForReadyRead(kHangBoundMs)) {
      output += QString::fromUtf8(process_.readAllStandardOutput());
      const auto match = listening.match(output);
      if (match.hasMatch()) {
        port_ = match.captured(1).toUShort();
        return;
      }
    }
  }
  ~ExampleServer() {
    process_.kill();
    process_.waitForFinished();
  }
  quint16 port() const { return port_; }
  QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

 private:
  QProcess process_;
  quint16 port_ = 0;
};

std::vector<QString> interpreters() {
  std::vector<QString> found{ORVINTA_PYTHON};
  if (QFileInfo(ORVINTA_PYTHON38).isExecutable()) found.emplace_back(ORVINTA_PYTHON38);
  return found;
}

int bone(const logic::Skeleton& skeleton, const std::string& name) {
  const auto at = std::find(skeleton.names.begin(), skeleton.names.end(), name);
  return at == skeleton.names.end() ? -1 : static_cast<int>(at - skeleton.names.begin());
}

struct ArmSample {
  float right_hand_x, right_hand_above_shoulder, left_hand_above_shoulder;
};

// The right and left arm as the body device's last frame poses them.
ArmSample arm_sample(const BodyDeviceModel& device) {
  const logic::Skeleton skeleton = logic::skeleton_from(device.bones);
  const auto pose =
      logic::pose_skeleton(skeleton, device.latest, logic::frame_convention(device.settings));
  auto at = [&](const char* name) { return pose.at(bone(skeleton, name)).position; };
  return {at("righthand").x(), at("righthand").y() - at("rightarm").y(),
          at("lefthand").y() - at("leftarm").y()};
}

TEST(example_server, right_hand_waves_above_the_right_shoulder) {
  const fs::path takes = fs::temp_directory_path() / "orvinta-example-takes";
  HostWindow window(takes);
  set_main_window(&window);
  ASSERT_TRUE(load_plugin(qEnvironmentVariable("ORVINTA_PLUGIN_DIR").toStdString()));
  CommandRunner runner(window, "");
  ASSERT_EQ(runner.run(logic::parse_command_script("menu")), 0);

  for (const QString& python : interpreters()) {
    SCOPED_TRACE(python.toStdString());
    ExampleServer server(python);
    ASSERT_NE(server.port(), 0) << server.errors().toStdString();
    ASSERT_EQ(runner.run(logic::parse_command_script(
                  "connect 127.0.0.1:" + std::to_string(server.port()) + "; preview 0.5")),
              0);
    const MocapManagerModel& manager = MocapManagerModel::instance();
    ASSERT_NE(manager.body_device(), nullptr);
    // Samples over at least a second of the stream, and for as long as the
    // wave takes to show on a machine too busy to stream at full rate.
    QElapsedTimer clock;
    clock.start();
    std::vector<ArmSample> samples;
    float min_x = 0, max_x = 0;
    while (samples.size() < 20 || (max_x - min_x <= 10 && clock.elapsed() < kHangBoundMs)) {
      pump_events(0.05);
      if (manager.body_device()->latest.empty()) {
        ASSERT_LT(clock.elapsed(), kHangBoundMs) << "no frame reached the body device";
        continue;
      }
      const ArmSample s = arm_sample(*manager.body_device());
      if (samples.empty()) min_x = max_x = s.right_hand_x;
      samples.push_back(s);
      EXPECT_GT(s.right_hand_x, 0) << "the right hand is on the performer's right, +x";
      EXPECT_GT(s.right_hand_above_shoulder, 15) << "cm above the right shoulder joint";
      EXPECT_NEAR(s.left_hand_above_shoulder, 0.65, 1.0) << "the left arm stays level";
      min_x = std::min(min_x, s.right_hand_x), max_x = std::max(max_x, s.right_hand_x);
    }
    EXPECT_GT(max_x - min_x, 10) << "the hand waves from side to side";
    EXPECT_GT(manager.facial_device()->frames_received, 0u);
    ASSERT_EQ(runner.run(logic::parse_command_script("stop; disconnect")), 0);
  }
  set_main_window(nullptr);
  fs::remove_all(takes);
}

}  // namespace
}  // namespace orvinta::standin::app
