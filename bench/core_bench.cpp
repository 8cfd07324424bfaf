// The pure stream core, from a data item's bytes to the frame step's result,
// against its floor: simdjson parsing the same line and nothing else.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <charconv>
#include <chrono>
#include <string>
#include <vector>

#include "core/body_frame.h"
#include "core/face_frame.h"
#include "core/frame_decoder.h"
#include "core/link_health.h"
#include "core/stream_decoder.h"
#include "sample_frames.h"

namespace {

using namespace orvinta;

constexpr int kDistinctFrames = 16;  // so no branch learns a single frame

std::vector<std::string> lines(std::string (*make)(int)) {
  std::vector<std::string> out;
  for (int i = 0; i < kDistinctFrames; ++i) out.push_back(make(i));
  return out;
}

// What the bridge keeps between frames, as after choosing a CC4 Standard avatar.
struct CoreState {
  core::StreamDecoder decoder;
  core::FaceSettings face{0.6, core::kFacePartsOn, 1, 65};
  std::vector<double> face_weights = std::vector<double>(65, 0.0);
  std::vector<double> device_weights = std::vector<double>(65, 0.0);
  core::BodyState body{0, 0, 0, std::vector<QQuaternion>(core::kStoredRotations)};
  std::vector<double> body_list;
  long sent = 0;

  void apply(const core::Frame& frame) {
    if (frame.kind == core::FrameKind::Face) {
      sent += core::apply_face_values(frame.values, face, face_weights, device_weights);
      return;
    }
    body_list = frame.values.numbers;  // the glue's list for the device
    sent += core::apply_body_values(body_list, frame.values.is_array, face.sensitivity, body) ==
            core::BodyResult::Send;
  }
};

void run_items(benchmark::State& bench, const std::vector<std::string>& items,
               int frames_per_item) {
  CoreState core;
  auto on_frame = [&](const core::Frame& frame) { core.apply(frame); };
  std::size_t i = 0, bytes = 0;
  for (auto _ : bench) {
    const std::string& item = items[i++ % items.size()];
    core.decoder.feed(samples::bytes(item), on_frame);
    bytes += item.size();
  }
  if (core.sent != static_cast<long>(bench.iterations()) * frames_per_item)
    bench.SkipWithError("a frame did not reach its device step");
  bench.SetItemsProcessed(bench.iterations() * frames_per_item);
  bench.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_body_frame(benchmark::State& bench) {
  run_items(bench, lines(samples::body_line), 1);
}
void BM_face_frame(benchmark::State& bench) {
  run_items(bench, lines(samples::face_line), 1);
}

void BM_ten_body_frame_item(benchmark::State& bench) {
  std::string item;
  for (int i = 0; i < 10; ++i) item += samples::body_line(i);
  run_items(bench, {item}, 10);
}

void BM_ten_mixed_frame_item(benchmark::State& bench) {
  std::string item;
  for (int i = 0; i < 5; ++i) item += samples::body_line(i) + samples::face_line(i);
  run_items(bench, {item}, 10);
}

// Shortest round-trip text of each double, as Python writes it.
std::string full_precision_body_line(int frame) {
  std::string line = R"({"type":"body","values":[)";
  const auto values = samples::with_all_digits(samples::body_values(frame));
  for (std::size_t i = 0; i < values.size(); ++i) {
    char text[32];
    line.append(i ? "," : "").append(text, std::to_chars(text, text + sizeof text, values[i]).ptr);
  }
  return line + "]}\n";
}

// The two halves of a frame, to see where its time goes: the line to its
// numbers, and (body) the numbers to the device's values.
void run_decode_only(benchmark::State& bench, std::string (*make)(int)) {
  auto items = lines(make);
  core::FrameDecoder decoder;
  core::Frame frame;
  std::size_t i = 0;
  for (auto _ : bench) {
    const std::string& line = items[i++ % items.size()];
    benchmark::DoNotOptimize(decoder.decode({line.data(), line.size() - 1}, frame));
  }
  bench.SetItemsProcessed(bench.iterations());
}

void BM_body_decode_only(benchmark::State& bench) {
  run_decode_only(bench, samples::body_line);
}
void BM_full_precision_body_decode_only(benchmark::State& bench) {
  run_decode_only(bench, full_precision_body_line);
}
void BM_face_decode_only(benchmark::State& bench) {
  run_decode_only(bench, samples::face_line);
}

void BM_body_apply_only(benchmark::State& bench) {
  std::vector<std::vector<double>> frames;
  for (int i = 0; i < kDistinctFrames; ++i) frames.push_back(samples::body_values(i));
  core::BodyState body{0, 0, 0, std::vector<QQuaternion>(core::kStoredRotations)};
  std::vector<double> body_list;
  std::size_t i = 0;
  for (auto _ : bench) {
    body_list = frames[i++ % frames.size()];
    benchmark::DoNotOptimize(core::apply_body_values(body_list, true, 0.6, body));
  }
  bench.SetItemsProcessed(bench.iterations());
}

// The floor: the parse alone, into a parser that is already warm, from
// strings that are already padded.
void run_parse_floor(benchmark::State& bench, std::string (*make)(int)) {
  std::vector<simdjson::padded_string> padded;
  for (const auto& line : lines(make)) padded.emplace_back(line);
  simdjson::dom::parser parser;
  std::size_t i = 0;
  for (auto _ : bench) {
    auto doc = parser.parse(padded[i++ % padded.size()]);
    benchmark::DoNotOptimize(doc.error());
  }
  bench.SetItemsProcessed(bench.iterations());
}

void BM_body_parse_floor(benchmark::State& bench) {
  run_parse_floor(bench, samples::body_line);
}
void BM_full_precision_body_parse_floor(benchmark::State& bench) {
  run_parse_floor(bench, full_precision_body_line);
}
void BM_face_parse_floor(benchmark::State& bench) {
  run_parse_floor(bench, samples::face_line);
}

// A line that a server never finishes, arriving in items that each end in
// '}' as a value could; then the closing bytes that make it one frame. The
// cost per byte should not depend on the line's length.
std::vector<std::string> unfinished_line_items(std::size_t line_bytes, std::size_t item_bytes) {
  std::vector<std::string> items{R"({"type":"t","pad":[{})"};
  const std::string filler = R"(,{"a":")" + std::string(item_bytes - 9, 'x') + R"("})";
  for (std::size_t sent = items[0].size(); sent + item_bytes <= line_bytes; sent += item_bytes)
    items.push_back(filler);
  items.push_back("]}\n");
  return items;
}

void BM_unfinished_line(benchmark::State& bench) {
  const auto items = unfinished_line_items(static_cast<std::size_t>(bench.range(0)),
                                           static_cast<std::size_t>(bench.range(1)));
  core::StreamDecoder decoder;
  long frames = 0;
  auto on_frame = [&](const core::Frame&) { ++frames; };
  std::size_t bytes = 0;
  for (auto _ : bench)
    for (const auto& item : items) {
      decoder.feed(samples::bytes(item), on_frame);
      bytes += item.size();
    }
  if (frames != static_cast<long>(bench.iterations()))
    bench.SkipWithError("the finished line did not give its frame");
  bench.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// What the plug-in adds to every good frame for its status line: a steady
// clock read and the frame counted, body and face in turn at 60 each a second
// (the stream's time, so the rate window holds what it holds live).
void BM_link_health_per_frame(benchmark::State& bench) {
  core::LinkHealth health;
  health.reset(0);
  double stream_time = 0;
  bool face = false;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(std::chrono::steady_clock::now());
    health.count_frame(face ? core::FrameKind::Face : core::FrameKind::Body, stream_time);
    stream_time += 1.0 / 120.0;
    face = !face;
  }
  benchmark::DoNotOptimize(health.stats(stream_time));
}

BENCHMARK(BM_body_frame);
BENCHMARK(BM_body_parse_floor);
BENCHMARK(BM_body_decode_only);
BENCHMARK(BM_body_apply_only);
BENCHMARK(BM_full_precision_body_parse_floor);
BENCHMARK(BM_full_precision_body_decode_only);
BENCHMARK(BM_face_frame);
BENCHMARK(BM_face_parse_floor);
BENCHMARK(BM_face_decode_only);
BENCHMARK(BM_ten_body_frame_item);
BENCHMARK(BM_ten_mixed_frame_item);
BENCHMARK(BM_link_health_per_frame);
BENCHMARK(BM_unfinished_line)
    ->ArgNames({"bytes", "item"})
    ->ArgsProduct({{16 << 10, 64 << 10, 256 << 10, 1 << 20}, {15, 64}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
