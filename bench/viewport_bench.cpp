// One whole viewport paint (sky, floor, body, face) for poses a server may
// send far out of range, against an ordinary one: any finite value must
// paint in about the time an ordinary pose takes, also once a far frame has
// grown the floor to a kilometre. The camera turns a little before each
// paint, so the floor is drawn again every time.
// And the paint a live stream costs most of the time: a shown viewport, the
// camera still, a new pose each frame, only the changed parts repainted.
//   viewport_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "device_pose.h"
#include "mocap_manager.h"
#include "take_fixture.h"
#include "viewport.h"

namespace {

using orvinta::standin::MocapManagerModel;
using orvinta::standin::app::DevicePoseReader;
using orvinta::standin::app::Viewport;
using orvinta::standin::app::ViewportPose;

struct FarValue {
  const char* name;
  std::size_t index;  // into the frame's 354 values; the frame is ordinary without one
  double value;
};
const FarValue kPoses[] = {
    {"ordinary", 0, 0},
    {"hips x 1e9 cm", 0, 1e9},
    {"hips x 1e7 cm", 0, 1e7},
    {"leftleg offset 1e300", 6 * 5, 1e300},
    {"leftleg angle 1e300", 6 * 5 + 3, 1e300},
};

// The capture skeleton on a body device, posed from `frame`, as the host's viewport reads it.
ViewportPose device_pose(const std::vector<double>& frame) {
  MocapManagerModel& manager = MocapManagerModel::instance();
  manager.remove_all_devices();
  const std::size_t id = manager.add_body_device("BodyDevice");
  auto* body = manager.body(id);
  body->avatar = "Kim";
  body->enabled = true;
  body->bones = orvinta::test::capture_bones();
  body->t_pose = orvinta::test::capture_t_pose();
  manager.body_process(id, frame);
  return DevicePoseReader().read();
}

ViewportPose device_pose(const FarValue& far) {
  std::vector<double> frame = orvinta::test::moving_frame(7);
  if (far.value != 0) frame[far.index] = far.value;
  return device_pose(frame);
}

void paint(benchmark::State& state) {
  const FarValue& far = kPoses[state.range(0)];
  const bool grown_floor = state.range(1) != 0;
  state.SetLabel(std::string(far.name) + (grown_floor ? ", floor grown to 1 km" : ""));
  Viewport viewport(nullptr);
  viewport.resize(1280, 720);
  if (grown_floor) viewport.set_pose(device_pose(kPoses[1]));
  const ViewportPose pose = device_pose(far);
  QImage image(viewport.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    viewport.camera().orbit(0.5f, 0);
    viewport.set_pose(pose);
    viewport.render(&image);
  }
}
BENCHMARK(paint)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMicrosecond);

// A face of a dozen expressions whose weights move a little each frame, so
// that bars and numbers change as a live face's do.
ViewportPose with_face(ViewportPose pose, std::size_t frame) {
  for (std::size_t e = 0; e < 12; ++e) {
    pose.expression_names.push_back("expression" + std::to_string(e));
    pose.weights.push_back(0.5 + 0.45 * std::sin(0.3 * static_cast<double>(frame + 5 * e)));
  }
  return pose;
}

// The camera neither follows nor turns, so each pose repaints only where the
// body was and is, as while the performer stays near the camera's target.
void stream_paint(benchmark::State& state) {
  Viewport viewport(nullptr);
  viewport.set_follow(false);
  viewport.set_turn_with_performer(false);
  viewport.resize(1280, 720);
  viewport.show();
  std::vector<ViewportPose> poses;
  // The fixture walks towards the camera: past 40 frames the body is behind it.
  for (std::size_t i = 0; i < 40; ++i)
    poses.push_back(with_face(device_pose(orvinta::test::moving_frame(i)), i));
  viewport.set_pose(poses.front());
  QApplication::processEvents();
  std::size_t next = 0;
  for (auto _ : state) {
    viewport.set_pose(poses[next++ % poses.size()]);
    QApplication::processEvents();
  }
  state.counters["paint_us"] =
      viewport.paint_stats().total_ms * 1e3 / static_cast<double>(viewport.paint_stats().paints);
}
BENCHMARK(stream_paint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
