/*
 * Drives the capture manager and a real host window together and checks what comes out: the pose,
 * caption and notice in the viewport, and the BVH and CSV files of a take. Frames come from
 * fixture functions and go straight to the manager, so no server is needed. The manager and the
 * link statistics are shared by the whole process, so the tests clear or restore what they change.
 * A test starts a run, passes frames and stops it; a recording's take is with the window once stop
 * returns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>

#include "bvh_reader.h"
#include "coordinate_basis.h"
#include "device_pose.h"
#include "drawable_range.h"
#include "host_link_stats.h"
#include "host_status_bar.h"
#include "host_window.h"
#include "mocap_manager.h"
#include "python_console.h"
#include "take_fixture.h"
#include "viewport.h"

namespace orvinta::standin::app {
namespace {
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string rather than an error, so a missing take shows
// up in the checks on its content.
std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Drives the manager as the plug-in does: a body and a face device for one
// avatar, frames in preview, then a record run that Stop hands to the window.
class host_take : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs that overlap in time out of each other's folders; the removal
    // below clears what an earlier process with the same id left.
    dir_ = fs::temp_directory_path() / ("orvinta-host-takes-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    window_ = std::make_unique<HostWindow>(dir_);
    MocapManagerModel& manager = MocapManagerModel::instance();
    // The manager outlives each test, so devices from an earlier one must go before the indexes
    // below are handed out.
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
    // Three names, to match the three weights that stream() sends in each face frame.
    face->expression_names = {"Brow_Raise_L", "Jaw_Open", "Mouth_Smile"};
    face->enabled = face->initialized = true;
  }
  // The order matters: stop may still hand a running take to the window, so the window must exist
  // until then, and the folder goes last, when nothing is left to write to it.
  void TearDown() override {
    MocapManagerModel::instance().stop();
    MocapManagerModel::instance().remove_all_devices();
    window_.reset();
    fs::remove_all(dir_);
  }
  // Sends all body frames first, then all face frames. The first face weight climbs from 0 to 0.9
  // in steps of 0.1 and starts again at the eleventh frame.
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

TEST_F(host_take, recorded_take_reads_back_with_every_frame_and_the_viewport_pose) {
  MocapManagerModel& manager = MocapManagerModel::instance();
  manager.start(MocapState::Preview);
  stream(5, 5);  // preview frames are not part of the take
  manager.stop();
  // The counter already holds the preview's frames, so the recorded ones are found as a
  // difference.
  const std::size_t before = manager.body(body_)->frames_received;
  manager.start(MocapState::Record);
  stream(12, 9);
  const std::size_t recorded = manager.body(body_)->frames_received - before;
  // Brings the viewport up to the twelfth recorded frame; its joints are copied before stop, to be
  // compared with the last frame of the file.
  window_->sync_viewport();
  const auto viewport_joints = window_->viewport()->pose().joints;
  manager.stop();

  ASSERT_EQ(window_->takes().size(), 1u);
  const logic::TakeFiles& files = window_->takes()[0];
  const test::BvhFile bvh = test::read_bvh(read_file(files.bvh));
  EXPECT_EQ(bvh.joints.size(), 59u);
  ASSERT_EQ(bvh.frames.size(), recorded);
  // The viewport showed the last frame; the file's last frame must pose the same.
  const auto positions = test::bvh_world_positions(bvh, bvh.frames.size() - 1);
  // Both lists are walked by one index below, so a difference in length has to end the test here.
  ASSERT_EQ(viewport_joints.size(), positions.size());
  for (std::size_t j = 0; j < positions.size(); ++j) {
    // The file's axes are mirrored against the viewport's, so its positions go through the mirror
    // first. The tolerance leaves room for the viewport's float coordinates and for numbers that
    // were written out as text.
    const auto v = stream_file_mirror().apply(positions[j]);
    EXPECT_NEAR(v[0], viewport_joints[j].x(), 2e-3) << bvh.joints[j].name;
    EXPECT_NEAR(v[1], viewport_joints[j].y(), 2e-3) << bvh.joints[j].name;
    EXPECT_NEAR(v[2], viewport_joints[j].z(), 2e-3) << bvh.joints[j].name;
  }

  std::istringstream csv(read_file(files.csv));
  std::vector<std::string> lines;
  for (std::string line; std::getline(csv, line);) lines.push_back(line);
  // One header line and one line for each of the 9 recorded face frames; the 5 from the preview
  // are left out.
  ASSERT_EQ(lines.size(), 1u + 9u);
  EXPECT_EQ(lines[0], "time,Brow_Raise_L,Jaw_Open,Mouth_Smile");
  EXPECT_TRUE(window_->status()->message().contains(QString::fromStdString(files.bvh.string())));
  // Whole, in the viewport, until the next recording.
  EXPECT_EQ(window_->viewport()->notice().toStdString(),
            "Take saved: " + files.bvh.string() + ", " + files.csv.string());
  // The tally runs on across preview and recording, so it reads 17 although the take has 12 body
  // frames.
  EXPECT_EQ(window_->tally().body().applied, 5u + 12u);
}

TEST_F(host_take, idle_holds_the_last_live_pose) {
  MocapManagerModel& manager = MocapManagerModel::instance();
  manager.start(MocapState::Preview);
  stream(3, 0);
  manager.stop();
  const auto held = window_->viewport()->pose().joints;
  manager.body_process(body_, test::moving_frame(40));  // arrives while idle
  const auto after = window_->viewport()->pose().joints;
  ASSERT_EQ(held.size(), after.size());
  EXPECT_EQ(held[12], after[12]);
  // The idle frame is counted as received but not applied: 3 + 1 received, 3 applied.
  EXPECT_EQ(window_->tally().body().received, 4u);
  EXPECT_EQ(window_->tally().body().applied, 3u);
  // An explicit sync must not pull in the idle frame either.
  window_->sync_viewport();
  EXPECT_EQ(window_->viewport()->pose().joints[12], held[12]);
  EXPECT_TRUE(window_->viewport()->caption().contains("idle: the last captured pose, not live"))
      << window_->viewport()->caption().toStdString();
}

// An avatar set up while idle was never captured: it stands at rest, and says so,
// whatever the stream sent its devices.
TEST_F(host_take, avatar_set_up_while_idle_stands_at_rest) {
  MocapManagerModel& manager = MocapManagerModel::instance();
  manager.start(MocapState::Preview);
  stream(3, 3);
  manager.stop();
  manager.remove_all_devices();  // the plug-in rebuilds the devices for the new avatar
  const std::size_t rest_pose_body = manager.add_body_device("BodyDevice");
  BodyDeviceModel* body = manager.body(rest_pose_body);
  body->avatar = "Camila";
  body->enabled = true;
  body->bones = test::capture_bones();
  body->t_pose = test::capture_t_pose();
  manager.body_process(rest_pose_body, test::moving_frame(40));
  window_->sync_viewport();
  // A separate reader, which saw nothing of the preview, supplies the rest pose to compare with.
  const ViewportPose at_rest = DevicePoseReader().read(true);
  const ViewportPose& shown = window_->viewport()->pose();
  EXPECT_EQ(shown.avatar, "Camila");
  ASSERT_EQ(shown.joints.size(), at_rest.joints.size());
  for (std::size_t j = 0; j < shown.joints.size(); ++j)
    EXPECT_EQ(shown.joints[j], at_rest.joints[j]);
  // The preview did send face weights; none of them may carry over to the new avatar.
  EXPECT_TRUE(shown.weights.empty());
  EXPECT_EQ(window_->viewport()->caption(), "Camila — idle: rest pose, not captured");
}

// Whatever finite number a server sends, the viewport draws (in range, in a
// paint that ends) and the take keeps the number as it was sent.
TEST_F(host_take, far_values_are_drawn_in_range_and_recorded_as_sent) {
  // A bone has six values, three offsets and then three angles. So 6 * 5 + 3 = 33 is the first
  // angle of the sixth bone, and 6 * 12 + 1 = 73 the second offset of the thirteenth.
  const struct {
    const char* name;
    std::size_t value;
    double far;
  } cases[] = {
      {"hips at x = 1e9 cm", 0, 1e9},
      {"hips at z = -1e7 cm", 2, -1e7},
      {"a bone offset of 1e300", 6 * 5, 1e300},
      {"an angle of 1e300 degrees", 6 * 5 + 3, 1e300},
      {"the largest double", 6 * 12 + 1, -std::numeric_limits<double>::max()},
  };
  MocapManagerModel& manager = MocapManagerModel::instance();
  manager.start(MocapState::Record);
  for (const auto& c : cases) {
    // Each case starts from a fresh frame, so one value alone is far out.
    std::vector<double> frame = test::moving_frame(3);
    frame[c.value] = c.far;
    manager.body_process(body_, frame);
    window_->sync_viewport();
    // Grabbing renders the widget right here, so a paint that did not end would hang the test at
    // this case.
    ASSERT_FALSE(window_->viewport()->grab().isNull()) << c.name;
    for (const QVector3D& joint : window_->viewport()->pose().joints)
      for (const float v : {joint.x(), joint.y(), joint.z()})
        ASSERT_TRUE(std::isfinite(v) && std::abs(v) <= logic::kDrawnReach) << c.name << ": " << v;
    // This ordinary frame is recorded too, which gives the take two body frames per case, the far
    // one at the even index.
    manager.body_process(body_, test::moving_frame(4));  // and back
    window_->sync_viewport();
    ASSERT_FALSE(window_->viewport()->grab().isNull()) << c.name;
  }
  const std::vector<double> far_face = {1e300, -std::numeric_limits<double>::max(), 0.5};
  manager.facial_process(face_, far_face);
  window_->sync_viewport();
  ASSERT_FALSE(window_->viewport()->grab().isNull()) << "far face weights";
  manager.stop();
  ASSERT_EQ(window_->takes().size(), 1u);
  const Take* take = manager.last_take();
  ASSERT_NE(take, nullptr);
  ASSERT_EQ(take->face.size(), 1u);
  // Compared exactly, since a take must hold the numbers unclamped and unrounded, whatever the
  // viewport did to draw them.
  EXPECT_EQ(take->face[0].weights, far_face);
  ASSERT_EQ(take->body.size(), 2 * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(take->body[2 * i].values[cases[i].value], cases[i].far) << cases[i].name;
  const test::BvhFile bvh = test::read_bvh(read_file(window_->takes()[0].bvh));
  EXPECT_EQ(bvh.frames[0][0], -1e9) << "the file's x is mirrored";
}

// A take that the link's end stopped says so where its path is shown.
TEST_F(host_take, a_take_the_link_ended_says_so) {
  MocapManagerModel& manager = MocapManagerModel::instance();
  manager.start(MocapState::Record);
  stream(4, 4);
  HostLinkStats& link = mutable_host_link_stats();
  // The statistics are shared, so the copy is put back after stop to keep the made-up link end out
  // of later tests.
  const HostLinkStats before = link;
  link.state = LinkState::Down;
  link.ended_by = "the server closed the link";
  // The link's state and reason have to be set before this call, because the notice about the take
  // is made during it.
  manager.stop();
  link = before;
  ASSERT_EQ(window_->takes().size(), 1u);
  EXPECT_TRUE(window_->viewport()->notice().startsWith(
      "Recording ended (the server closed the link). Take saved: "))
      << window_->viewport()->notice().toStdString();
  EXPECT_TRUE(window_->console()->text().contains("the recording ended with the link"));
}

// The bones each part moves; every other bone must keep its T-pose block.
TEST_F(host_take, active_part_holds_the_bones_it_does_not_move) {
  struct Case {
    const char* part;
    std::set<std::string> moving;  // empty: every bone
  };
  // For the upper body the list is turned round: it names the bones that are held, and every other
  // bone moves.
  const std::set<std::string> legs_and_hips = {"hips",      "rightupleg", "rightleg", "rightfoot",
                                               "leftupleg", "leftleg",    "leftfoot"};
  const Case cases[] = {
      {"EBodyActivePart_FullBody", {}},
      {"EBodyActivePart_UpperBody", {}},
      {"EBodyActivePart_Head", {"neck", "head"}},
  };
  MocapManagerModel& manager = MocapManagerModel::instance();
  const auto bones = test::capture_bones();
  const auto t_pose = test::capture_t_pose();
  for (const Case& c : cases) {
    manager.body(body_)->settings.active_part = c.part;
    manager.start(MocapState::Preview);
    // Sends frames 7, 14, 21 and 28; the last is the one compared below.
    for (std::size_t i = 1; i <= 4; ++i) manager.body_process(body_, test::moving_frame(i * 7));
    manager.stop();
    const std::vector<double>& shown = manager.body(body_)->latest;
    const std::vector<double> sent = test::moving_frame(28);
    const bool upper = std::string(c.part) == "EBodyActivePart_UpperBody";
    for (std::size_t b = 0; b < bones.size(); ++b) {
      // With the head part, "neck" is in the set and must equal the sent frame, while "hips" is
      // not and must equal the T-pose. With the full body the set is empty, so every bone moves.
      const bool moves = upper ? legs_and_hips.count(bones[b].name) == 0
                               : c.moving.empty() || c.moving.count(bones[b].name) > 0;
      const std::vector<double>& expected = moves ? sent : t_pose;
      for (std::size_t k = 0; k < 6; ++k)
        ASSERT_EQ(shown[b * 6 + k], expected[b * 6 + k]) << c.part << " " << bones[b].name;
    }
  }
}

// An unwritable takes folder is reported when recording starts, and the take
// goes to the fallback folder at Stop.
TEST_F(host_take, unwritable_takes_folder_is_reported_at_once_and_the_take_falls_back) {
  fs::create_directories(dir_);
  // A plain file in place of a parent folder makes the takes folder impossible to create whatever
  // rights the user has, so the test also works for an administrator.
  const fs::path not_a_folder = dir_ / "plain-file";
  std::ofstream(not_a_folder) << "x";
  const fs::path fallback = dir_ / "fallback";
  // Assigning the new window directly would build it before the old one is destroyed, and the old
  // destructor would then run after the new window had been set up.
  window_.reset();  // its destructor lets go of the manager
  window_ = std::make_unique<HostWindow>(not_a_folder / "takes", std::vector<fs::path>{fallback});
  MocapManagerModel& manager = MocapManagerModel::instance();
  manager.start(MocapState::Record);
  // Before a single frame: the user learns it while there is time to act.
  const QString message = window_->status()->message();
  EXPECT_TRUE(message.contains("not writable")) << message.toStdString();
  EXPECT_TRUE(message.contains("Not a directory")) << message.toStdString();
  EXPECT_TRUE(window_->console()->text().contains("takes folder cannot be written"))
      << window_->console()->text().toStdString();
  stream(6, 4);
  manager.stop();
  ASSERT_EQ(window_->takes().size(), 1u);
  // The take lands directly in the fallback folder, and the status message must name that folder
  // so the user can find it.
  EXPECT_EQ(window_->takes()[0].bvh.parent_path(), fallback);
  EXPECT_TRUE(fs::exists(window_->takes()[0].bvh));
  EXPECT_TRUE(fs::exists(window_->takes()[0].csv));
  EXPECT_TRUE(window_->status()->message().contains(QString::fromStdString(fallback.string())))
      << window_->status()->message().toStdString();
}

}  // namespace
}  // namespace orvinta::standin::app
