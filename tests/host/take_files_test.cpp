#include "take_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>

#include "bvh_reader.h"
#include "device_models.h"
#include "face_csv_writer.h"
#include "take_fixture.h"
#include "take_timeline.h"

namespace orvinta::standin::app {
namespace {
namespace fs = std::filesystem;

std::vector<std::string> lines_of(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class take_folder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("orvinta-takes-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  // Fixed once per test, so that two writes get the same time stamp and their names really
  // collide.
  std::chrono::system_clock::time_point when_ = std::chrono::system_clock::now();
};

TEST_F(take_folder, face_csv_has_a_row_per_face_frame_and_named_columns) {
  const logic::TakeFiles files = logic::write_take(dir_ / "nested", test::capture_take(7), when_);
  const auto lines = lines_of(files.csv);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "time,Brow_Raise_L,Jaw_Open,\"Mouth, Smile\"");
  EXPECT_EQ(lines[2], "0.016667,0.1,0.5,1");
}

TEST_F(take_folder, names_carry_time_and_avatar_and_never_overwrite) {
  const logic::TakeFiles first = logic::write_take(dir_, test::capture_take(2), when_);
  const logic::TakeFiles second = logic::write_take(dir_, test::capture_take(2), when_);
  EXPECT_TRUE(first.bvh.filename().string().ends_with("_Kim Lee.bvh"));
  EXPECT_EQ(first.bvh.stem(), first.csv.stem());
  EXPECT_EQ(second.bvh.stem().string(), first.bvh.stem().string() + "-2");
  EXPECT_TRUE(fs::exists(first.bvh) && fs::exists(second.csv));
}

TEST_F(take_folder, a_take_without_face_frames_writes_only_the_body) {
  Take take = test::capture_take(3);
  take.face.clear();
  const logic::TakeFiles files = logic::write_take(dir_, take, when_);
  EXPECT_TRUE(fs::exists(files.bvh));
  EXPECT_TRUE(files.csv.empty());
}

// A disk that fills up mid-take (here /dev/full under the BVH's temporary
// name) leaves no file at all, and the error gives the system's reason.
TEST_F(take_folder, a_full_disk_leaves_no_cut_file) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const Take take = test::capture_take(400);
  fs::create_directories(dir_);
  const std::string stem = logic::take_stem(dir_, take.avatar, when_);
  fs::create_symlink("/dev/full", dir_ / (stem + ".bvh.part"));
  try {
    logic::write_take(dir_, take, when_);
    ADD_FAILURE() << "the write did not fail";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("No space left on device"), std::string::npos)
        << error.what();
    EXPECT_NE(std::string(error.what()).find(stem + ".bvh"), std::string::npos) << error.what();
  }
  EXPECT_TRUE(fs::is_empty(dir_)) << "a cut or half take was left";
}

// Arrival times of a stream's frames: `count` of them from `from` to `to`
// (`to` left out), `clump` at a time, as one read of the link hands them over.
std::vector<double> arrivals(double from, double to, std::size_t count, std::size_t clump = 1) {
  std::vector<double> times;
  for (std::size_t i = 0; i < count; ++i)
    times.push_back(from + (to - from) * static_cast<double>(i / clump * clump) /
                               static_cast<double>(count));
  return times;
}
std::vector<double> joined(std::initializer_list<std::vector<double>> parts) {
  std::vector<double> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Body and face of one take on one timeline, read back from both files: at
// each face row's time, the BVH shows the body frame that had arrived by
// then (within the clock's slack and a frame), over a stall and the burst
// after it too. The hips' height carries each body frame's arrival (a metre
// per second).
TEST_F(take_folder, body_and_face_share_one_timeline) {
  struct Case {
    const char* name;
    std::vector<double> body, face;
    bool every_body_frame_kept;
  };
  const Case cases[] = {
      {"steady", arrivals(0, 5, 600), arrivals(0, 5, 300), true},
      {"in clumps", arrivals(0, 5, 600, 4), arrivals(0, 5, 300, 2), true},
      {"15 s stall, then a burst",
       joined({arrivals(0, 5, 600), arrivals(20, 20.5, 1000), arrivals(20.5, 25, 540)}),
       joined({arrivals(0, 5, 300), arrivals(20, 20.5, 837), arrivals(20.5, 25, 270)}), false},
      {"body from 2 s on", arrivals(2, 5, 360), arrivals(0, 5, 300), false},
  };
  for (const Case& c : cases) {
    Take take = test::capture_take(0);
    for (double t : c.body) {
      take.body.push_back({t, test::capture_t_pose()});
      take.body.back().values[1] = 100.0 * t;
    }
    for (double t : c.face) take.face.push_back({t, {t, 0, 0}});
    const logic::TakeFiles files = logic::write_take(dir_ / c.name, take, when_);
    std::ifstream bvh_in(files.bvh);
    const test::BvhFile bvh =
        test::read_bvh(std::string(std::istreambuf_iterator<char>(bvh_in), {}));
    ASSERT_FALSE(bvh.frames.empty()) << c.name;
    EXPECT_NEAR(bvh.frame_time, 1.0 / 120, 1e-4) << c.name;
    if (c.every_body_frame_kept) {
      EXPECT_EQ(bvh.frames.size(), c.body.size()) << c.name;
    }
    const double bound = logic::kTimelineSlack + bvh.frame_time + 1e-6;
    double worst = 0;
    const auto rows = lines_of(files.csv);
    for (std::size_t r = 1; r < rows.size(); ++r) {
      const double t = std::stod(rows[r]);
      // The newest body frame that had arrived at t, or the first before any did.
      const auto after = std::upper_bound(c.body.begin(), c.body.end(), t);
      const double current = after == c.body.begin() ? c.body.front() : *std::prev(after);
      const auto frame = std::min(static_cast<std::size_t>(std::lround(t / bvh.frame_time)),
                                  bvh.frames.size() - 1);
      const double shown = bvh.frames[frame][1] / 100.0;
      worst = std::max(worst, std::abs(shown - current));
    }
    EXPECT_LE(worst, bound) << c.name << ": body and face apart by up to " << worst << " s";
  }
}

// Letters of any script stay; only what a file system forbids (Windows's too,
// as takes are opened there) is replaced.
TEST(take_files, file_safe_names) {
  const std::pair<std::string, std::string> cases[] = {
      {"Kim Lee", "Kim Lee"},
      {"J\u00f6rg M\u00fcller \u674e", "J\u00f6rg M\u00fcller \u674e"},
      {"\u0410\u043d\u044f \u05e9\u05e8\u05d4 \U0001f600",
       "\u0410\u043d\u044f \u05e9\u05e8\u05d4 \U0001f600"},
      {"../etc/passwd", "etc_passwd"},
      {"a<b>c:d\"e|f?g*h\\i", "a_b_c_d_e_f_g_h_i"},
      {"tab\there\x7f\u0085end", "tab_here_end"},
      {"cut\xff\xfeUTF-8", "cut_UTF-8"},
      {"trailing dots. . ", "trailing dots"},
      {"", "avatar"},
      {"  ", "avatar"},
      {"???", "avatar"},
      {"Camila_2.0", "Camila_2.0"},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(logic::file_safe(name), safe) << name;
  // A name too long for a file name is cut between two characters.
  std::string long_name;
  for (int i = 0; i < 200; ++i) long_name += "\u674e";
  const std::string cut = logic::file_safe(long_name);
  EXPECT_LE(cut.size(), 120u);
  EXPECT_EQ(cut.size() % 3, 0u) << "cut inside a character";
  EXPECT_EQ(cut, long_name.substr(0, cut.size()));
}

TEST(face_csv, short_samples_leave_cells_empty) {
  Take take;
  take.expression_names = {"a", "b"};
  take.face = {{0.5, {0.25}}};
  std::ostringstream out;
  logic::write_face_csv(out, take);
  EXPECT_EQ(out.str(), "time,a,b\n0.500000,0.25,\n");
  EXPECT_EQ(logic::csv_field("say \"hi\""), "\"say \"\"hi\"\"\"");
}

}  // namespace
}  // namespace orvinta::standin::app
