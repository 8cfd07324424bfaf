// Frames from a loopback server through the stand-in's client and the bridge
// to the devices.
#include <pybind11/stl.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTcpServer>
#include <QTcpSocket>
#include <cmath>

#include "core/face_parts.h"
#include "core/face_weight_tables.h"
#include "core/skeleton_tables.h"
#include "harness.h"
#include "sample_frames.h"

namespace orvinta::testing {
namespace {

std::string face_line(const std::vector<double>& weights) {
  return samples::frame_line("bs", weights);
}

// Returns the T-pose with one value replaced. The index is flat, six values to a bone with the
// positions first and the rotations after them, so 6 * 5 + 4 is the second rotation value of bone
// 5. An index past the end is not checked.
std::vector<double> t_pose_with(std::size_t position, double value) {
  std::vector<double> values(core::t_pose_data.begin(), core::t_pose_data.end());
  values[position] = value;
  return values;
}

std::string body_line(const std::vector<double>& values) {
  return samples::frame_line("body", values);
}

class stream : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion inside a helper only leaves that helper. The wrapper turns it into a
    // failure of SetUp, so no test body runs with peer_ still null.
    ASSERT_NO_FATAL_FAILURE(open_panel_connected(server_, peer_));
    // Drops what opening and connecting recorded, so that the tests count only calls caused by
    // their own frames.
    clear_journal();
  }
  // Returns once the plug-in has taken every byte.
  void send(const std::string& bytes) { send_and_wait(*peer_, bytes); }
  // One entry per recorded call, oldest first. Argument 0 of the call is the avatar and argument 1
  // the list of values.
  std::vector<std::vector<double>> face_data() {
    std::vector<std::vector<double>> data;
    for (const auto& args : journal_args("RIFacialDevice.ProcessData"))
      data.push_back(args[1].cast<std::vector<double>>());
    return data;
  }
  std::vector<std::vector<double>> body_data() {
    std::vector<std::vector<double>> data;
    for (const auto& args : journal_args("RIBodyDevice.ProcessData"))
      data.push_back(args[1].cast<std::vector<double>>());
    return data;
  }
  // Keeps the face and body calls in one sequence, which face_data and body_data cannot show
  // because each reads a single device. Other RI calls are filtered out.
  std::vector<std::string> device_calls() {
    std::vector<std::string> calls;
    for (const auto& call : journal_calls("RI"))
      if (call.find("ProcessData") != std::string::npos) calls.push_back(call);
    return calls;
  }

  QTcpServer server_;
  // Not owned here: the server is the parent of the sockets it hands out. It must be replaced
  // after a reconnect, since send writes to whatever it points at.
  QTcpSocket* peer_ = nullptr;
};

TEST_F(stream, one_item_of_three_frames_in_line_order) {
  const std::vector<double> weights(52, 50.0);
  send(face_line(weights) + body_line(t_pose_with(0, 1.0)) + face_line(weights));
  EXPECT_EQ(device_calls(),
            (std::vector<std::string>{"RIFacialDevice.ProcessData", "RIBodyDevice.ProcessData",
                                      "RIFacialDevice.ProcessData"}));
  const auto args = journal_args("RIFacialDevice.ProcessData");
  EXPECT_TRUE(py_is(args[0][0], bridge_attr("mocap_avatar")));
}

TEST_F(stream, face_weights_reach_the_avatar_in_its_own_order) {
  std::vector<double> weights(52);
  // Every weight equals its own index, so a value that lands in the wrong slot gives away where it
  // came from.
  for (std::size_t k = 0; k < weights.size(); ++k) weights[k] = static_cast<double>(k);
  send(face_line(weights));
  const auto data = face_data();
  ASSERT_EQ(data.size(), 1u);
  const auto& mapping = core::cc4_standard_mapping;  // Kevin's profile
  ASSERT_EQ(data[0].size(), mapping.size());
  // A negative entry means that no incoming weight feeds this slot, which must then be 0.
  // Otherwise percent becomes a fraction: an entry of 17 picks weight 17 and arrives as 0.17.
  for (std::size_t i = 0; i < mapping.size(); ++i)
    EXPECT_DOUBLE_EQ(data[0][i], mapping[i] < 0 ? 0.0 : mapping[i] / 100.0) << i;
}

TEST_F(stream, face_capture_off_or_mouth_off) {
  widget<QCheckBox>("qtMouthBtn").setCheckState(Qt::Unchecked);
  send(face_line(std::vector<double>(52, 80.0)));
  const auto data = face_data();
  ASSERT_EQ(data.size(), 1u);
  const auto face_weights = bridge_attr("exps").cast<std::vector<double>>();
  for (int k : core::face_parts[core::face_part_id("mouth")].weight_ids)
    EXPECT_EQ(face_weights[k], 0.0) << k;
  // Weight 51 lies outside the mouth part, so it still gets 80 / 100 = 0.8.
  EXPECT_DOUBLE_EQ(face_weights[51], 0.8);

  widget<QCheckBox>("qtFacecapBtn").setCheckState(Qt::Unchecked);
  clear_journal();
  send(face_line(std::vector<double>(52, 10.0)) + body_line(t_pose_with(0, 0)));
  EXPECT_EQ(device_calls(), (std::vector<std::string>{"RIBodyDevice.ProcessData"}));
  // With face capture off the stored weights stay as they were: 0.8 from the earlier frame, not
  // 0.1 from this one.
  EXPECT_DOUBLE_EQ(bridge_attr("exps").cast<std::vector<double>>()[51], 0.8);
}

TEST_F(stream, body_frames_smoothed_by_the_slider) {
  auto frame = t_pose_with(0, 20.0);
  frame[6 * 5 + 4] = 190.0;  // yaw of the left leg
  send(body_line(frame));
  auto data = body_data();
  ASSERT_EQ(data.size(), 1u);
  EXPECT_DOUBLE_EQ(data[0][0], 20.0);
  // Angles come back wrapped, 190 - 360 = -170, and are compared with a tolerance, unlike the
  // positions.
  EXPECT_NEAR(data[0][6 * 5 + 4], -170.0, 1e-3);
  EXPECT_DOUBLE_EQ(data[0][6 * 5 + 1], core::t_pose_data[6 * 5 + 1]) << "positions pass through";

  // At 5 each frame covers half the way from the previous result: from 20 towards 10 gives 15.
  widget<QSlider>("qtSlider").setValue(5);
  send(body_line(t_pose_with(0, 10.0)));
  EXPECT_DOUBLE_EQ(body_data().back()[0], 15.0);
  EXPECT_DOUBLE_EQ(bridge_attr("hip_x").cast<double>(), 15.0);
}

// The device lists reuse unchanged numbers between frames: each list must
// still hold exactly what its own frame sent, sign of zero included.
TEST_F(stream, every_list_holds_its_own_frame) {
  const std::size_t position = 6 * 9 + 2;  // a bone position that passes through
  // Covers a repeat, a change, a zero, a zero that compares equal but differs in sign, and a
  // return to an earlier value.
  const std::vector<double> sent = {12.5, 12.5, 7.25, 0.0, -0.0, 12.5};
  for (double value : sent) {
    auto line = body_line(t_pose_with(position, value));
    // Swaps the two characters "-0" and leaves the comma. If the text were not found, replace
    // would throw and the test would fail.
    if (std::signbit(value)) line.replace(line.find("-0,"), 2, "-0.0");  // "-0" reads as 0
    send(line);
  }
  // Read after all six sends, not after each, because earlier lists must stay intact while later
  // frames are handled.
  const auto data = body_data();
  ASSERT_EQ(data.size(), sent.size());
  for (std::size_t frame = 0; frame < sent.size(); ++frame) {
    EXPECT_EQ(data[frame][position], sent[frame]) << frame;
    // Needed besides the comparison above, since 0.0 == -0.0 is true.
    EXPECT_EQ(std::signbit(data[frame][position]), std::signbit(sent[frame])) << frame;
    // The same component of the next bone, which no frame changed.
    EXPECT_EQ(data[frame][position + 6], core::t_pose_data[position + 6]) << frame;
  }
}

TEST_F(stream, frame_split_across_items_arrives_once) {
  const std::string line = body_line(t_pose_with(0, 3.0));
  const std::size_t cut = line.size() / 2;
  send(line.substr(0, cut));
  EXPECT_TRUE(body_data().empty());
  send(line.substr(cut) + face_line(std::vector<double>(52, 1.0)));
  EXPECT_EQ(device_calls(),
            (std::vector<std::string>{"RIBodyDevice.ProcessData", "RIFacialDevice.ProcessData"}));
  EXPECT_DOUBLE_EQ(body_data()[0][0], 3.0);
}

// What the old link left cut must not swallow the new link's first line.
TEST_F(stream, first_frame_of_a_new_link_in_two_pieces_after_a_cut_line) {
  const std::string old_line = body_line(t_pose_with(0, 9.0));
  send(old_line.substr(0, old_line.size() / 2));
  peer_->disconnectFromHost();
  // The old link must be seen as down first; otherwise the later wait for "connected" could pass
  // on its stale value.
  ASSERT_TRUE(wait_until([] { return !bridge_attr("connected").cast<bool>(); }));

  // The plug-in connects again by itself.
  ASSERT_TRUE(wait_until([&] { return server_.hasPendingConnections(); }));
  peer_ = server_.nextPendingConnection();
  ASSERT_TRUE(wait_until([] { return bridge_attr("connected").cast<bool>(); }));
  const std::string line = body_line(t_pose_with(0, 4.0));
  const std::size_t cut = line.size() / 3;
  send(line.substr(0, cut));
  send(line.substr(cut));
  ASSERT_EQ(body_data().size(), 1u);
  EXPECT_DOUBLE_EQ(body_data()[0][0], 4.0);
}

TEST_F(stream, bad_lines_drop_alone) {
  // The byte 0xff never occurs in valid UTF-8, though the line is otherwise well-formed JSON.
  const std::string bad_utf8 = "{\"type\":\"body\",\"x\":\"\xff\",\"values\":[]}\n";
  // Between two good frames come broken JSON, bad UTF-8, an empty line, and a face line with three
  // weights and trailing text. Only the good frames may reach a device.
  send(body_line(t_pose_with(0, 1.0)) + "{not json\n" + bad_utf8 + "\n" +
       "{\"type\":\"bs\",\"values\":[1,2,3]} {}\n" + body_line(t_pose_with(0, 2.0)));
  const auto data = body_data();
  ASSERT_EQ(data.size(), 2u);
  EXPECT_DOUBLE_EQ(data[1][0], 2.0);
  EXPECT_TRUE(face_data().empty());
}

TEST_F(stream, hip_glides_across_an_avatar_change_while_rotations_restart) {
  widget<QSlider>("qtSlider").setValue(5);
  auto turned = t_pose_with(0, 40.0);
  turned[4] = 90.0;  // hips' yaw
  send(body_line(turned));
  EXPECT_DOUBLE_EQ(bridge_attr("hip_x").cast<double>(), 20.0);
  widget<QComboBox>("qtAvatarsComboBox").setCurrentIndex(1);
  // The same frame again, so the two results differ only by their starting points. The hips go
  // from 20 halfway to 40, giving 30. The yaw starts over from 0 and gives 45; carried on from the
  // earlier 45 it would be 67.5.
  send(body_line(turned));
  const auto data = body_data();
  EXPECT_DOUBLE_EQ(data.back()[0], 30.0) << "from the previous hip position";
  EXPECT_NEAR(data.back()[4], 45.0, 1e-3) << "from the identity rotation";
}

// Before any avatar was chosen, body frames move the hips and reach no device.
TEST(body_frames, before_any_avatar) {
  auto values = py::list();
  for (double v : core::t_pose_data) values.append(v);
  values[py::int_(0)] = 12.5;
  // Calls the bridge directly, as this test has no fixture and so no server or link.
  bridge_attr("apply_body_frame")(values);
  EXPECT_DOUBLE_EQ(bridge_attr("hip_x").cast<double>(), 12.5);
  EXPECT_EQ(journal_count("RIBodyDevice.ProcessData"), 0u);
  values.append(1.0);  // 355 values: ignored
  bridge_attr("apply_body_frame")(values);
  EXPECT_DOUBLE_EQ(bridge_attr("hip_x").cast<double>(), 12.5);
}

}  // namespace
}  // namespace orvinta::testing
