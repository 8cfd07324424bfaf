// A take's report through a real loopback server: the log line, last_take
// and the status line, counted from the take's start to its end, and the
// same frames the host recorded.
#include <pybind11/stl.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <string>

#include "harness.h"
#include "sample_frames.h"

namespace orvinta::testing {
namespace {

class take_report : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open_panel_connected(server_, peer_)); }
  void start(bool record) {
    widget<QRadioButton>(record ? "qtRecordRdo" : "qtPreviewRdo").setChecked(true);
    widget<QAbstractButton>("qtStartBtn").click();
    ASSERT_TRUE(bridge_attr("do_mocap").cast<bool>());
  }
  void stop() {
    widget<QAbstractButton>("qtStartBtn").click();
    ASSERT_FALSE(bridge_attr("do_mocap").cast<bool>());
  }
  void send(const std::string& bytes) { send_and_wait(*peer_, bytes); }

  QTcpServer server_;
  QTcpSocket* peer_ = nullptr;
};

std::string frames(int pairs) {
  std::string lines;
  for (int i = 0; i < pairs; ++i) lines += samples::body_line(i) + samples::face_line(i);
  return lines;
}

TEST_F(take_report, counts_the_takes_own_frames_and_drops_as_the_host_recorded_them) {
  // A preview first: its frames and its bad line are the link's, not the take's.
  start(false);
  send(frames(3) + "{\"type\":\n");
  stop();

  start(true);
  standin().attr("refuse")("RIBodyDevice.ProcessData", "device busy");
  auto short_body = samples::body_values();
  short_body.pop_back();
  send(frames(5) + "not json\n" + "{\"type\":\"bs\",\n" + samples::frame_line("body", short_body));
  stop();

  const auto lines = log_lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "End mocaping...");
  const std::string& line = lines.back();
  EXPECT_EQ(line.rfind("Take: ", 0), 0u) << line;
  EXPECT_NE(line.find(" · body 4 · face 5 · 1 refused by the host · 3 lines dropped (2 not JSON, "
                      "1 wrong number of values) · longest gap "),
            std::string::npos)
      << line;
  EXPECT_TRUE(line.ends_with(" · ended by Stop")) << line;

  const py::dict take = bridge_attr("last_take");
  EXPECT_EQ(take["body_frames"].cast<long>(), 4);
  EXPECT_EQ(take["face_frames"].cast<long>(), 5);
  EXPECT_EQ(take["refused_frames"].cast<long>(), 1);
  EXPECT_EQ(take["dropped_lines"].cast<long>(), 3);
  EXPECT_EQ((take["drop_reasons"].cast<std::map<std::string, long>>()),
            (std::map<std::string, long>{{"not JSON", 2}, {"wrong number of values", 1}}));
  EXPECT_EQ(take["link_losses"].cast<long>(), 0);
  EXPECT_EQ(take["ended_by"].cast<std::string>(), "Stop");
  EXPECT_GE(take["seconds"].cast<double>(), take["longest_gap"].cast<double>());
  EXPECT_EQ(take["text"].cast<std::string>(), line);

  // What the host recorded: one sample per device call it took.
  const py::dict recorded = standin().attr("last_take")();
  EXPECT_EQ(py::len(recorded["body"]), 4u);
  EXPECT_EQ(py::len(recorded["face"]), 5u);
  // The link's own counts run on from before the take.
  EXPECT_EQ(link_stats()["dropped_lines"].cast<long>(), 4);
}

// Shown on the status line until the next capture starts, and kept for
// scripts until the next take ends.
TEST_F(take_report, status_line_shows_the_report_until_the_next_capture) {
  start(true);
  send(frames(2));
  stop();
  const std::string text = bridge_attr("last_take")["text"].cast<std::string>();
  const std::string shown = QString::fromStdString(text).toHtmlEscaped().toStdString();
  ASSERT_TRUE(wait_until([&] { return status_line_has(shown); })) << status_line();
  EXPECT_TRUE(status_line_has("up")) << "the link's state stays on show: " << status_line();

  start(false);
  EXPECT_TRUE(wait_until([] { return !status_line_has("Take: "); })) << status_line();
  send(frames(2));
  stop();
  EXPECT_EQ(bridge_attr("last_take")["text"].cast<std::string>(), text) << "a preview is no take";
  EXPECT_FALSE(status_line_has("Take: "));
}

// The user's Disconnect ends a recording as a lost link would, under its own name.
TEST_F(take_report, a_disconnect_ends_the_take) {
  start(true);
  send(frames(2));
  widget<QAbstractButton>("qtConnectBtn").click();
  ASSERT_TRUE(wait_until([] { return !bridge_attr("do_mocap").cast<bool>(); }));
  const py::dict take = bridge_attr("last_take");
  EXPECT_EQ(take["ended_by"].cast<std::string>(), "Disconnect");
  EXPECT_EQ(take["link_losses"].cast<long>(), 0);
  EXPECT_EQ(take["body_frames"].cast<long>(), 2);
}

// A set-up the host refuses while recording leaves devices bound to no
// avatar: the take ends there, under that name.
TEST_F(take_report, a_refused_set_up_ends_the_take) {
  start(true);
  send(frames(2));
  standin().attr("refuse")("RIMocapManager.RemoveAllDevices", "the host is busy", -1);
  EXPECT_THROW(bridge_attr("update_dialog")(), py::error_already_set);
  ASSERT_FALSE(bridge_attr("do_mocap").cast<bool>());
  const py::dict take = bridge_attr("last_take");
  EXPECT_EQ(take["ended_by"].cast<std::string>(), "refused call");
  EXPECT_EQ(take["body_frames"].cast<long>(), 2);
  EXPECT_TRUE(log_lines().back().ends_with(" · ended by a refused call")) << log_lines().back();
}

}  // namespace
}  // namespace orvinta::testing
