// Time per frame through the built bridge module, from the received bytes to
// the device call, against the full-path floor of the same frames: simdjson's
// parse of the line, reading every number, building the device's list and
// calling the device.
//
// Hot rows run frame after frame, with everything in the caches; at the end a
// table of the fastest of five repetitions and the ratios bridge / floor is
// printed. Cold rows (cold_frame_rows.cpp) evict the caches before each frame,
// as a host's own painting between frames does, and give medians and p90s.
// On a shared machine, run it pinned and interleaved:
//   taskset -c 3 bridge_frame_bench --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cold_frame_rows.h"
#include "frame_bench_fixture.h"

namespace py = pybind11;
using namespace orvinta::bench;

namespace {

void BM_bridge(benchmark::State& state, bool face, Style style, int slider) {
  set_sensitivity(slider);
  serve_lines(frame_lines(face, style));
  auto on_data = bridge().callback.attr("OnDataReceived");
  for (auto _ : state) on_data();
  state.SetItemsProcessed(state.iterations());
}

// Ten body frames in one data item, as a server that writes faster than the
// host polls delivers them.
void BM_ten_body_frame_item(benchmark::State& state) {
  set_sensitivity(6);
  const auto lines = frame_lines(false, Style::Short);
  std::string item;
  for (int i = 0; i < 10; ++i) item += lines[i];
  serve_lines({item});
  auto on_data = bridge().callback.attr("OnDataReceived");
  for (auto _ : state) on_data();
  state.SetItemsProcessed(state.iterations() * 10);
}

void BM_floor(benchmark::State& state, bool face, Style style, bool fetch) {
  Floor floor(face, style, fetch);
  std::size_t i = 0;
  for (auto _ : state) floor.run_one(i++);
  state.SetItemsProcessed(state.iterations());
}

// The rows of the closing table: one floor and one or two bridge runs each.
struct Row {
  std::string label, floor, fetch_floor, bridge;
};
std::vector<Row>& rows() {
  static std::vector<Row> all;
  return all;
}

double fastest_time(const std::vector<double>& times) {
  return *std::min_element(times.begin(), times.end());
}

void register_all() {
  for (int s = 0; s < 3; ++s) {
    const auto style = static_cast<Style>(s);
    const std::string name = kStyleNames[s];
    auto add = [](const std::string& id, auto&& fn) {
      benchmark::RegisterBenchmark(id.c_str(), fn)
          ->Repetitions(5)
          ->ComputeStatistics("min", fastest_time)
          ->ReportAggregatesOnly(true);
    };
    add("floor/body/" + name, [=](benchmark::State& st) { BM_floor(st, false, style, false); });
    add("floor/face/" + name, [=](benchmark::State& st) { BM_floor(st, true, style, false); });
    add("fetch_floor/body/" + name,
        [=](benchmark::State& st) { BM_floor(st, false, style, true); });
    add("fetch_floor/face/" + name, [=](benchmark::State& st) { BM_floor(st, true, style, true); });
    add("bridge/body_s1/" + name, [=](benchmark::State& st) { BM_bridge(st, false, style, 10); });
    add("bridge/body_s0.6/" + name, [=](benchmark::State& st) { BM_bridge(st, false, style, 6); });
    add("bridge/face_s0.6/" + name, [=](benchmark::State& st) { BM_bridge(st, true, style, 6); });
    const std::string body = "/body/" + name, face = "/face/" + name;
    rows().push_back(
        {"body s=1, " + name, "floor" + body, "fetch_floor" + body, "bridge/body_s1/" + name});
    rows().push_back(
        {"body s=0.6, " + name, "floor" + body, "fetch_floor" + body, "bridge/body_s0.6/" + name});
    rows().push_back(
        {"face, " + name, "floor" + face, "fetch_floor" + face, "bridge/face_s0.6/" + name});
  }
  benchmark::RegisterBenchmark("bridge/ten_body_frame_item", BM_ten_body_frame_item);
}

// Keeps the fastest repetition's CPU time (in microseconds) while the console
// shows everything: on a shared machine, time lost to other work is not the
// frame's, and the fastest run is the one that lost least.
class FastestCollector : public benchmark::ConsoleReporter {
 public:
  FastestCollector() : ConsoleReporter(OO_Tabular) {}
  std::map<std::string, double> fastest;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.aggregate_name == "min")
        fastest[run.run_name.function_name] =
            run.GetAdjustedCPUTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
            benchmark::GetTimeUnitMultiplier(run.time_unit);
    ConsoleReporter::ReportRuns(runs);
  }
};

// Ratios against both floors: the plain one leaves out the host's item calls,
// which the bridge cannot avoid; the fetch floor includes them.
void print_table(const std::map<std::string, double>& fastest) {
  std::printf("\n%-26s %10s %12s %10s %7s %11s\n", "frame (fastest of 5)", "floor µs", "+fetch µs",
              "bridge µs", "ratio", "vs +fetch");
  for (const auto& row : rows()) {
    auto floor = fastest.find(row.floor), fetch = fastest.find(row.fetch_floor),
         bridge = fastest.find(row.bridge);
    if (floor == fastest.end() || fetch == fastest.end() || bridge == fastest.end())
      continue;  // filtered out
    std::printf("%-26s %10.2f %12.2f %10.2f %6.2fx %10.2fx\n", row.label.c_str(), floor->second,
                fetch->second, bridge->second, bridge->second / floor->second,
                bridge->second / fetch->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // QtGui's quaternion maths needs no window
  py::scoped_interpreter python;
  benchmark::Initialize(&argc, argv);
  register_all();
  register_cold_rows();
  FastestCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_table(reporter.fastest);
  print_cold_table();
  benchmark::Shutdown();
}
