// Time per frame through the built bridge module, from the received bytes to
// the device call, against the full-path floor of the same frames: simdjson's
// parse of the line, reading every number, building the device's list and
// calling the device. The host here is a small RLPy written in Python whose
// devices do nothing: any module of that name serves the bridge.
//
// Three number styles a capture server may write: the sample writer's short
// "%.6g", three decimals, and the shortest round-trip text of full doubles
// (what Python's json.dumps writes). At the end a table of the fastest of
// five repetitions and the ratios bridge / floor is printed. On a shared
// machine, run it pinned and interleaved:
//   taskset -c 3 bridge_frame_bench --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>
#include <simdjson.h>

#include <QCoreApplication>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "sample_frames.h"

namespace py = pybind11;

namespace {

constexpr const char* kIdleHost = R"(
import sys, types
RLPy = types.ModuleType("RLPy")

class Anything:
    """Accepts every call and answers with itself."""
    def __getattr__(self, name):
        return self
    def __call__(self, *args):
        return self

class Device(Anything):
    def ProcessData(self, *args):
        pass

class MocapManager(Anything):
    def AddBodyDevice(self, name):
        RLPy.body_device = Device()
        return RLPy.body_device
    def AddFacialDevice(self, name):
        RLPy.facial_device = Device()
        return RLPy.facial_device

class RTcpCallback:
    pass

class RTcpClient:
    items = [b""]
    next = 0
    def GetDataSize(self, index):
        return len(RTcpClient.items[RTcpClient.next])
    def GetDataAt(self, index, buffer):
        buffer[:] = RTcpClient.items[RTcpClient.next]
        RTcpClient.next = (RTcpClient.next + 1) % len(RTcpClient.items)
    def __getattr__(self, name):
        return Anything()

class Face:
    def GetExpressionSetUid(self): return "CC4 Standard"
    def GetExpressionNames(self, category, all): return ["e%d" % i for i in range(65)]

class Avatar:
    def GetName(self): return "Bench"
    def GetFaceComponent(self): return Face()

class RScene:
    @staticmethod
    def GetAvatars(): return [Avatar()]

manager = MocapManager()
class RGlobal:
    @staticmethod
    def GetMocapManager(): return manager

RLPy.RTcpCallback, RLPy.RTcpClient, RLPy.RScene, RLPy.RGlobal = RTcpCallback, RTcpClient, RScene, RGlobal
RLPy.RFacialSetting = Anything()
RLPy.__getattr__ = lambda name: name  # enumerators by name
sys.modules["RLPy"] = RLPy
)";

constexpr int kDistinctFrames = 16;  // so neither the bridge nor the floor sees one frame only
constexpr long kExpCount = 65;       // the bench avatar's CC4 Standard expressions

enum class Style { Short, ThreeDecimals, Full };
const char* const kStyleNames[] = {"%.6g", "3 decimals", "full precision"};

std::string number_text(double value, Style style) {
  char buf[40];
  if (style == Style::Full) {
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return std::string(buf, end);
  }
  int n = std::snprintf(buf, sizeof buf, style == Style::Short ? "%.6g" : "%.3f", value);
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string frame_line(const char* type, const std::vector<double>& values, Style style) {
  std::string line = std::string("{\"type\":\"") + type + "\",\"values\":[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) line += ',';
    line += number_text(values[i], style);
  }
  return line + "]}\n";
}

// Full doubles need digits beyond the sample's smooth curves.
std::vector<double> with_noise(std::vector<double> values, Style style) {
  return style == Style::Full ? orvinta::samples::with_all_digits(std::move(values)) : values;
}

std::vector<std::string> frame_lines(bool face, Style style) {
  std::vector<std::string> out;
  for (int i = 0; i < kDistinctFrames; ++i) {
    auto values = face ? orvinta::samples::face_values(i) : orvinta::samples::body_values(i);
    out.push_back(frame_line(face ? "bs" : "body", with_noise(values, style), style));
  }
  return out;
}

struct Bridge {
  py::module_ module;
  py::object client_class;
  py::object callback;
};

// Never destroyed: its references must not be released after the interpreter is gone.
Bridge& bridge() {
  static Bridge& b = *new Bridge([] {
    py::exec(kIdleHost);
    py::module_::import("sys").attr("path").attr("insert")(0, ORVINTA_PLUGIN_DIR);
    auto m = py::module_::import("OrvintaMoCap");
    m.attr("update_dialog")();  // selects the avatar and prepares its devices
    return Bridge{m, py::module_::import("RLPy").attr("RTcpClient"),
                  m.attr("NetworkEventCallback")()};
  }());
  return b;
}

// The slider's value: sensitivity is a tenth of it.
void set_sensitivity(int slider) {
  bridge().module.attr("on_value_change")(slider);
}

void BM_bridge(benchmark::State& state, bool face, Style style, int slider) {
  auto& b = bridge();
  set_sensitivity(slider);
  py::list items;
  for (const auto& line : frame_lines(face, style)) items.append(py::bytes(line));
  b.client_class.attr("items") = items;
  b.client_class.attr("next") = 0;
  auto on_data = b.callback.attr("OnDataReceived");
  for (auto _ : state) on_data();
  state.SetItemsProcessed(state.iterations());
}

// Ten body frames in one data item, as a server that writes faster than the
// host polls delivers them.
void BM_ten_body_frame_item(benchmark::State& state) {
  auto& b = bridge();
  set_sensitivity(6);
  const auto lines = frame_lines(false, Style::Short);
  std::string item;
  for (int i = 0; i < 10; ++i) item += lines[i];
  b.client_class.attr("items") = py::make_tuple(py::bytes(item));
  b.client_class.attr("next") = 0;
  auto on_data = b.callback.attr("OnDataReceived");
  for (auto _ : state) on_data();
  state.SetItemsProcessed(state.iterations() * 10);
}

py::object interned(const char* name) {
  return py::reinterpret_steal<py::object>(PyUnicode_InternFromString(name));
}

template <class... Objects>
py::object call(const py::object& target, const py::object& method, const Objects&... arguments) {
  PyObject* result =
      PyObject_CallMethodObjArgs(target.ptr(), method.ptr(), arguments.ptr()..., nullptr);
  if (!result) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(result);
}

// The floor: what any bridge must do for the frame, and nothing more. With
// `fetch`, also what the host's own calls for the received item cost: its
// size, a zeroed buffer and the copy into it, as the bridge must ask for them.
struct Floor {
  simdjson::dom::parser parser;
  std::vector<simdjson::padded_string> lines;
  std::vector<double> numbers;
  py::object device, first_argument, client;
  py::object method = interned("ProcessData"), size_method = interned("GetDataSize"),
             data_method = interned("GetDataAt"), item_index = py::int_(0);
  long list_size;
  bool fetch = false;

  simdjson::simdjson_result<simdjson::dom::element> parse(std::size_t i) {
    if (!fetch) return parser.parse(lines[i % lines.size()]);
    const auto size = call(client, size_method, item_index).cast<std::size_t>();
    PyObject* buffer = PyByteArray_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size));
    if (!buffer) throw py::error_already_set();
    std::fill_n(PyByteArray_AS_STRING(buffer), size, '\0');
    auto item = py::reinterpret_steal<py::object>(buffer);
    call(client, data_method, item_index, item);
    // Up to the line feed: the rest of the item is the next line.
    return parser.parse(PyByteArray_AS_STRING(buffer), size - 1);
  }

  void run_one(std::size_t i) {
    auto doc = parse(i);
    simdjson::dom::array values;
    if (doc["values"].get_array().get(values)) std::abort();
    numbers.clear();
    for (auto element : values) numbers.push_back(element.get_double().value_unsafe());
    numbers.resize(static_cast<std::size_t>(list_size), 0.0);
    PyObject* list = PyList_New(list_size);
    for (long k = 0; k < list_size; ++k) PyList_SET_ITEM(list, k, PyFloat_FromDouble(numbers[k]));
    auto list_object = py::reinterpret_steal<py::object>(list);
    call(device, method, first_argument, list_object);
  }
};

void BM_floor(benchmark::State& state, bool face, Style style, bool fetch) {
  auto& b = bridge();
  auto rlpy = py::module_::import("RLPy");
  Floor floor;
  py::list items;
  for (const auto& line : frame_lines(face, style)) {
    floor.lines.emplace_back(line);
    items.append(py::bytes(line));
  }
  b.client_class.attr("items") = items;
  b.client_class.attr("next") = 0;
  floor.client = b.client_class();
  floor.fetch = fetch;
  floor.device = rlpy.attr(face ? "facial_device" : "body_device");
  floor.first_argument = face ? py::object(b.module.attr("mocap_avatar")) : py::object(py::int_(0));
  floor.list_size = face ? kExpCount : static_cast<long>(orvinta::tables::kBodyValueCount);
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
  FastestCollector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_table(reporter.fastest);
  benchmark::Shutdown();
}
