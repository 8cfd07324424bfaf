// The capture-server simulator on a loopback port, with frames split over
// writes, to the stand-in's client, the bridge and the devices.
#include <pybind11/stl.h>

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QQuaternion>
#include <QSlider>
#include <algorithm>
#include <mutex>

#include "core/face_weight_tables.h"
#include "harness.h"
#include "host_link_stats.h"
#include "journal.h"
#include "simulator/background_server.h"

namespace orvinta::testing {
namespace {

struct SentFrame {
  bool face;
  std::vector<double> values;
};

std::vector<double> values_of(std::string_view line) {
  const auto doc = QJsonDocument::fromJson(QByteArray(line.data(), static_cast<int>(line.size())));
  std::vector<double> values;
  for (const auto& value : doc.object()["values"].toArray()) values.push_back(value.toDouble());
  return values;
}

// What the devices should receive, worked out here from the frames as sent:
// the first-order filter at s = 0.5, rotations along the shorter arc.
class ExpectedDevices {
 public:
  std::vector<double> body(std::vector<double> v) {
    for (int axis = 0; axis < 3; ++axis) v[axis] = hip_[axis] = hip_[axis] * 0.5 + v[axis] * 0.5;
    for (int b = 0; b < 59; ++b) {
      const auto q = QQuaternion::fromEulerAngles(float(v[6 * b + 3]), float(v[6 * b + 4]),
                                                  float(v[6 * b + 5]));
      rotations_[b] = QQuaternion::slerp(rotations_[b], q, 0.5f);
      const auto angles = rotations_[b].toEulerAngles();
      v[6 * b + 3] = angles.x(), v[6 * b + 4] = angles.y(), v[6 * b + 5] = angles.z();
    }
    return v;
  }
  std::vector<double> face(const std::vector<double>& weights) {
    for (std::size_t k = 0; k < weights.size(); ++k)
      exps_[k] = exps_[k] * 0.5 + weights[k] / 100 * 0.5;
    std::vector<double> sent;
    for (int index : core::cc4_standard_mapping) sent.push_back(index < 0 ? 0.0 : exps_[index]);
    return sent;
  }

 private:
  double hip_[3] = {0, 0, 0};
  std::vector<QQuaternion> rotations_ = std::vector<QQuaternion>(59);
  std::vector<double> exps_ = std::vector<double>(65, 0.0);
};

// Every device call of the journal, in order: (face?, data).
std::vector<std::pair<bool, std::vector<double>>> device_calls() {
  std::vector<std::pair<bool, std::vector<double>>> calls;
  for (const auto& entry : standin::journal()) {
    if (entry.call == "RIBodyDevice.ProcessData")
      calls.emplace_back(false, entry.args[1].cast<std::vector<double>>());
    if (entry.call == "RIFacialDevice.ProcessData")
      calls.emplace_back(true, entry.args[1].cast<std::vector<double>>());
  }
  return calls;
}

TEST(end_to_end, split_frames_reach_the_devices_once_in_order) {
  open_panel();  // Kevin, CC4 Standard, 65 expressions
  widget<QSlider>("qtSlider").setValue(5);

  std::mutex mutex;
  std::vector<SentFrame> sent;
  sim::SimOptions options;
  options.port = 0;
  // Modest rates: a busy machine must not stall the test long enough for the
  // client's 100 kept items to overflow.
  options.body_rate = 120;
  options.face_rate = 40;
  options.frames = 300;
  options.faults.split = 0.5;
  options.seed = 7;
  std::string error;
  auto server = sim::BackgroundServer::start(
      options,
      [&](std::uint64_t, sim::LineKind kind, std::string_view line) {
        if (!sim::is_real_frame(kind)) return;
        std::lock_guard lock(mutex);
        sent.push_back({kind == orvinta::core::FrameKind::Face, values_of(line)});
      },
      &error);
  ASSERT_TRUE(server) << error;

  widget<QLineEdit>("qtServerEdit").setText(QString("127.0.0.1:%1").arg(server->port()));
  clear_journal();
  const std::size_t dropped_before = standin::host_link_stats().items_dropped;
  widget<QAbstractButton>("qtConnectBtn").click();
  // The simulator closes the link after its 300 frames.
  ASSERT_TRUE(wait_until(
      [&] {
        const auto lines = log_lines();
        return std::find(lines.begin(), lines.end(), "Connected: False") != lines.end();
      },
      std::chrono::seconds(30)));
  server->stop();

  const auto received = device_calls();
  ASSERT_EQ(sent.size(), 300u);
  ASSERT_EQ(received.size(), sent.size());
  // The frames went out in pieces (how the reads then cut them is the
  // system's business, so that count is only reported), and the host's
  // client kept every piece.
  const std::uint64_t split = server->totals().lines_split;
  EXPECT_GT(split, 0u);
  EXPECT_LT(split, sent.size());
  ::testing::Test::RecordProperty("lines_split", static_cast<int>(split));
  ::testing::Test::RecordProperty("items_read",
                                  static_cast<int>(journal_count("RTcpClient.GetDataAt")));
  EXPECT_EQ(standin::host_link_stats().items_dropped, dropped_before)
      << "items the client discarded";
  ExpectedDevices expected;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    ASSERT_EQ(received[i].first, sent[i].face) << "frame " << i;
    const auto want = sent[i].face ? expected.face(sent[i].values) : expected.body(sent[i].values);
    ASSERT_EQ(received[i].second.size(), want.size()) << "frame " << i;
    for (std::size_t k = 0; k < want.size(); ++k)
      ASSERT_NEAR(received[i].second[k], want[k], 1e-4) << "frame " << i << " value " << k;
  }
}

// The simulator stopped mid-preview and started again on the same port: the
// plug-in connects again by itself and the preview goes on.
TEST(end_to_end, simulator_restarted_on_the_same_port_resumes_the_preview) {
  open_panel();
  sim::SimOptions options;
  options.port = 0;
  std::string error;
  auto server = sim::BackgroundServer::start(options, {}, &error);
  ASSERT_TRUE(server) << error;
  const std::uint16_t port = server->port();
  widget<QLineEdit>("qtServerEdit").setText(QString("127.0.0.1:%1").arg(port));
  widget<QAbstractButton>("qtConnectBtn").click();
  ASSERT_TRUE(wait_until([] { return bridge_attr("connected").cast<bool>(); }));
  widget<QAbstractButton>("qtStartBtn").click();
  ASSERT_EQ(mocap_state(), "preview");
  ASSERT_TRUE(wait_until([] { return journal_count("RIBodyDevice.ProcessData") > 0; }));

  server.reset();  // the simulator goes away
  ASSERT_TRUE(wait_until([] { return !bridge_attr("connected").cast<bool>(); }));
  EXPECT_EQ(mocap_state(), "idle");
  options.port = port;
  server = sim::BackgroundServer::start(options, {}, &error);
  ASSERT_TRUE(server) << error;
  clear_journal();
  ASSERT_TRUE(wait_until(
      [] { return mocap_state() == "preview" && journal_count("RIBodyDevice.ProcessData") > 0; }));
  const auto lines = log_lines();
  EXPECT_EQ(std::count_if(
                lines.begin(), lines.end(),
                [](const std::string& line) { return line.rfind("Connect to Server:", 0) == 0; }),
            1)
      << "no click connected again";
  EXPECT_EQ(widget<QAbstractButton>("qtStartBtn").text(), "Cancel");
}

}  // namespace
}  // namespace orvinta::testing
