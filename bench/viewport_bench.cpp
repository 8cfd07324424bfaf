// One whole viewport paint (sky, floor, body, face) for poses a server may
// send far out of range, against an ordinary one: any finite value must
// paint in about the time an ordinary pose takes, also once a far frame has
// grown the floor to a kilometre. The camera turns a little before each
// paint, so the floor is drawn again every time.
//   viewport_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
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

// The capture skeleton on a body device, posed from one frame, as the host's viewport reads it.
ViewportPose device_pose(const FarValue& far) {
  MocapManagerModel& manager = MocapManagerModel::instance();
  manager.remove_all_devices();
  const std::size_t id = manager.add_body_device("BodyDevice");
  auto* body = manager.body(id);
  body->avatar = "Kim";
  body->enabled = true;
  body->bones = orvinta::test::capture_bones();
  body->t_pose = orvinta::test::capture_t_pose();
  std::vector<double> frame = orvinta::test::moving_frame(7);
  if (far.value != 0) frame[far.index] = far.value;
  manager.body_process(id, frame);
  return DevicePoseReader().read();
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

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
