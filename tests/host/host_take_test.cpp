#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bvh_reader.h"
#include "coordinate_basis.h"
#include "host_status_bar.h"
#include "host_window.h"
#include "take_fixture.h"
#include "viewport.h"

namespace orvinta::standin::host {
namespace {
namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Drives the manager as the plug-in does: a body and a face device for one
// avatar, frames in preview, then a record run that Stop hands to the window.
class HostTakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("orvinta-host-takes-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    window_ = std::make_unique<HostWindow>(dir_);
    MocapManagerModel& manager = MocapManagerModel::instance();
    manager.remove_all_devices();
    body_ = manager.add_body_device("BodyDevice");
    BodyDeviceModel* body = manager.body(body_);
    body->avatar = "Kim Lee";
    body->enabled = true;
    body->bones = test::capture_bones();
    body->t_pose = test::capture_t_pose();
    face_ = manager.add_facial_device("FacialDevice");
    FacialDeviceModel* face = manager.facial(face_);
    face->avatar = "Kim Lee";
    face->expression_names = {"Brow_Raise_L", "Jaw_Open", "Mouth_Smile"};
    face->enabled = face->initialized = true;
  }
  void TearDown() override {
    MocapManagerModel::instance().stop();
    MocapManagerModel::instance().remove_all_devices();
    window_.reset();
    fs::remove_all(dir_);
  }
  void stream(std::size_t body_frames, std::size_t face_frames) {
    MocapManagerModel& manager = MocapManagerModel::instance();
    for (std::size_t i = 0; i < body_frames; ++i)
      manager.body_process(body_, test::moving_frame(i));
    for (std::size_t i = 0; i < face_frames; ++i)
      manager.facial_process(face_, {0.1 * static_cast<double>(i % 10), 0.5, 0.9});
  }

  fs::path dir_;
  std::unique_ptr<HostWindow> window_;
  std::size_t body_ = 0, face_ = 0;
};

TEST_F(HostTakeTest, recorded_take_reads_back_with_every_frame_and_the_viewport_pose) {
  MocapManagerModel& manager = MocapManagerModel::instance();
  manager.start(MocapState::Preview);
  stream(5, 5);  // preview frames are not part of the take
  manager.stop();
  const std::size_t before = manager.body(body_)->frames_received;
  manager.start(MocapState::Record);
  stream(12, 9);
  const std::size_t recorded = manager.body(body_)->frames_received - before;
  window_->sync_viewport();
  const auto viewport_joints = window_->viewport()->pose().joints;
  manager.stop();

  ASSERT_EQ(window_->takes().size(), 1u);
  const TakeFiles& files = window_->takes()[0];
  const test::BvhFile bvh = test::read_bvh(read_file(files.bvh));
  EXPECT_EQ(bvh.joints.size(), 59u);
  ASSERT_EQ(bvh.frames.size(), recorded);
  // The viewport showed the last frame; the file's last frame must pose the same.
  const auto positions = test::bvh_world_positions(bvh, bvh.frames.size() - 1);
  ASSERT_EQ(viewport_joints.size(), positions.size());
  for (std::size_t j = 0; j < positions.size(); ++j) {
    const auto v = view_to_bvh().apply(positions[j]);
    EXPECT_NEAR(v[0], viewport_joints[j].x(), 2e-3) << bvh.joints[j].name;
    EXPECT_NEAR(v[1], viewport_joints[j].y(), 2e-3) << bvh.joints[j].name;
    EXPECT_NEAR(v[2], viewport_joints[j].z(), 2e-3) << bvh.joints[j].name;
  }

  std::istringstream csv(read_file(files.csv));
  std::vector<std::string> lines;
  for (std::string line; std::getline(csv, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u + 9u);
  EXPECT_EQ(lines[0], "time,Brow_Raise_L,Jaw_Open,Mouth_Smile");
  EXPECT_TRUE(window_->status()->message().contains(QString::fromStdString(files.bvh.string())));
  EXPECT_EQ(window_->tally().body().applied, 5u + 12u);
}

TEST_F(HostTakeTest, idle_holds_the_last_live_pose) {
  MocapManagerModel& manager = MocapManagerModel::instance();
  manager.start(MocapState::Preview);
  stream(3, 0);
  manager.stop();
  const auto held = window_->viewport()->pose().joints;
  manager.body_process(body_, test::moving_frame(40));  // arrives while idle
  const auto after = window_->viewport()->pose().joints;
  ASSERT_EQ(held.size(), after.size());
  EXPECT_EQ(held[12], after[12]);
  EXPECT_EQ(window_->tally().body().received, 4u);
  EXPECT_EQ(window_->tally().body().applied, 3u);
}

}  // namespace
}  // namespace orvinta::standin::host
