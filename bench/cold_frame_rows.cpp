#include "cold_frame_rows.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "frame_bench_fixture.h"

namespace orvinta::bench {
namespace {

using Clock = std::chrono::steady_clock;

// About what a host touches between two 120 fps frames: a 1080p viewport
// drawn twice over and its textures. More than any last-level cache here.
constexpr std::size_t kHostWorkBytes = 48u << 20;
constexpr int kColdFrames = 301;  // per row and variant: an odd count has a true median

// Reads and writes every cache line of the host's work, so that what the
// plug-in left in the caches (and its pages in the TLB) is gone. A plain
// memset may stream past the caches and evict nothing.
void do_host_work() {
  static std::vector<unsigned char> memory(kHostWorkBytes, 1);
  for (std::size_t i = 0; i < memory.size(); i += 64)
    memory[i] = static_cast<unsigned char>(memory[i] + 1);
  benchmark::DoNotOptimize(memory.data());
  benchmark::ClobberMemory();
}

template <class Work>
double cold_microseconds(Work&& work) {
  do_host_work();
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct Spread {
  double median = 0, p90 = 0;
};

Spread spread(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples[samples.size() * 9 / 10]};
}

struct ColdRow {
  std::string label;
  Spread bridge, floor, host_calls;
};
std::vector<ColdRow>& cold_rows() {
  static std::vector<ColdRow> all;
  return all;
}

// The bridge, the floor and the host's calls alone take turns frame by frame,
// so that whatever the machine's other load does falls on all three alike.
void BM_cold(benchmark::State& state, bool face, Style style, const std::string& label) {
  set_sensitivity(6);
  Floor floor(face, style, true);  // serves the lines to the bridge too
  auto on_data = bridge().callback.attr("OnDataReceived");
  std::vector<double> bridge_us, floor_us, host_us;
  for (auto _ : state) {
    for (int i = 0; i < kColdFrames; ++i) {
      bridge_us.push_back(cold_microseconds([&] { on_data(); }));
      floor_us.push_back(cold_microseconds([&] { floor.run_one(static_cast<std::size_t>(i)); }));
      host_us.push_back(cold_microseconds([&] { floor.host_calls_only(); }));
    }
    double total = 0;
    for (double us : bridge_us) total += us;
    state.SetIterationTime(total / 1e6);
  }
  ColdRow row{label, spread(bridge_us), spread(floor_us), spread(host_us)};
  state.counters["bridge_p50_us"] = row.bridge.median;
  state.counters["floor_p50_us"] = row.floor.median;
  state.counters["host_p50_us"] = row.host_calls.median;
  cold_rows().push_back(row);
}

}  // namespace

void register_cold_rows() {
  for (Style style : {Style::Short, Style::Full}) {
    const std::string name = kStyleNames[static_cast<int>(style)];
    for (bool face : {false, true}) {
      const std::string label = (face ? "face, " : "body s=0.6, ") + name;
      benchmark::RegisterBenchmark(("cold/" + std::string(face ? "face/" : "body/") + name).c_str(),
                                   [=](benchmark::State& st) { BM_cold(st, face, style, label); })
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
}

// The plug-in's own share is what the bridge costs beyond the host's calls,
// which any plug-in pays.
void print_cold_table() {
  if (cold_rows().empty()) return;
  std::printf("\n%-26s %16s %16s %16s %7s %12s\n", "cold frame (µs)", "bridge p50/p90",
              "+fetch floor", "host calls", "ratio", "plug-in own");
  for (const auto& row : cold_rows()) {
    char bridge_text[32], floor_text[32], host_text[32];
    std::snprintf(bridge_text, sizeof bridge_text, "%.1f / %.1f", row.bridge.median,
                  row.bridge.p90);
    std::snprintf(floor_text, sizeof floor_text, "%.1f / %.1f", row.floor.median, row.floor.p90);
    std::snprintf(host_text, sizeof host_text, "%.1f / %.1f", row.host_calls.median,
                  row.host_calls.p90);
    std::printf("%-26s %16s %16s %16s %6.2fx %12.1f\n", row.label.c_str(), bridge_text, floor_text,
                host_text, row.bridge.median / row.floor.median,
                row.bridge.median - row.host_calls.median);
  }
}

}  // namespace orvinta::bench
