// The whole live path on loopback: the simulator at full speed (or at a set
// rate), the stand-in's TCP client, the bridge and the body device. Reports
// frames per second, frames lost, and the latency from the simulator's write
// to the device call.
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "embedded_rlpy.h"
#include "journal.h"
#include "mocap_manager.h"
#include "simulator/background_server.h"
#include "widget_names.h"
#include "window_registration.h"

ORVINTA_EMBED_RLPY()

namespace py = pybind11;
using Clock = std::chrono::steady_clock;

namespace {

QWidget* panel_widget(const char* name) {
  return orvinta::standin::main_window()->findChild<QWidget*>(name);
}

// The plug-in loaded and its panel open, once per process.
void open_panel() {
  static bool done = false;
  if (done) return;
  orvinta::standin::set_journal_enabled(false);
  py::module_::import("sys").attr("path").attr("insert")(0, ORVINTA_PLUGIN_DIR);
  py::module_::import("main").attr("initialize_plugin")();
  orvinta::standin::main_window()->findChild<QAction*>("body_mocap_action")->trigger();
  done = true;
}

struct Run {
  std::size_t sent = 0, received = 0;
  double seconds = 0;
  std::vector<double> latencies_us;
};

Run stream_body_frames(std::uint64_t frames, std::optional<double> rate) {
  open_panel();
  std::mutex mutex;
  std::vector<Clock::time_point> sent_at, received_at;
  sent_at.reserve(frames);
  received_at.reserve(frames);
  auto& manager = orvinta::standin::MocapManagerModel::instance();
  manager.on_frame = [&] { received_at.push_back(Clock::now()); };

  orvinta::sim::SimOptions options;
  options.port = 0;
  options.face_rate = 0;
  options.frames = frames;
  options.full_speed = !rate;
  options.body_rate = rate;
  std::string error;
  auto server = orvinta::sim::BackgroundServer::start(
      options,
      [&](std::uint64_t, orvinta::sim::LineKind, std::string_view) {
        std::lock_guard lock(mutex);
        sent_at.push_back(Clock::now());
      },
      &error);
  if (!server) throw std::runtime_error(error);

  static_cast<QLineEdit*>(panel_widget(orvinta::widget_name::server_edit))
      ->setText(QString("127.0.0.1:%1").arg(server->port()));
  const auto start = Clock::now();
  static_cast<QAbstractButton*>(panel_widget(orvinta::widget_name::connect_button))->click();
  // Until every frame arrived, or the link is down and nothing more comes.
  auto last_progress = Clock::now();
  std::size_t last_count = 0;
  while (received_at.size() < frames && Clock::now() - last_progress < std::chrono::seconds(2)) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    if (received_at.size() != last_count)
      last_count = received_at.size(), last_progress = Clock::now();
  }
  Run run;
  run.seconds = std::chrono::duration<double>(
                    (received_at.empty() ? Clock::now() : received_at.back()) - start)
                    .count();
  server->stop();
  manager.on_frame = nullptr;
  std::lock_guard lock(mutex);
  run.sent = sent_at.size();
  run.received = received_at.size();
  for (std::size_t i = 0; i < std::min(run.sent, run.received); ++i)
    run.latencies_us.push_back(
        std::chrono::duration<double, std::micro>(received_at[i] - sent_at[i]).count());
  std::sort(run.latencies_us.begin(), run.latencies_us.end());
  // The link is closed by the simulator after its frames; reopen for the next run.
  QApplication::processEvents(QEventLoop::AllEvents, 50);
  return run;
}

double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * sorted.size()))];
}

void report(benchmark::State& state, const Run& run) {
  state.counters["sent"] = static_cast<double>(run.sent);
  state.counters["lost"] = static_cast<double>(run.sent - std::min(run.sent, run.received));
  state.counters["frames_per_s"] = run.received / run.seconds;
  state.counters["p50_us"] = percentile(run.latencies_us, 0.50);
  state.counters["p99_us"] = percentile(run.latencies_us, 0.99);
}

void BM_loopback_full_speed(benchmark::State& state) {
  for (auto _ : state)
    report(state, stream_body_frames(static_cast<std::uint64_t>(state.range(0)), std::nullopt));
}

void BM_loopback_at_rate(benchmark::State& state) {
  for (auto _ : state)
    report(state, stream_body_frames(static_cast<std::uint64_t>(state.range(0)), 120.0));
}

BENCHMARK(BM_loopback_full_speed)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_loopback_at_rate)->Arg(600)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  py::scoped_interpreter python;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
