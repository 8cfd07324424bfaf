// Time per frame through the built bridge module, from the received bytes to
// the device call, against a host whose devices do nothing. The host here is
// a small RLPy written in Python: any module of that name serves the bridge.
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>
#include <simdjson.h>

#include <QCoreApplication>
#include <string>

#include "sample_frames.h"

namespace py = pybind11;

namespace {

constexpr const char* kIdleHost = R"(
import sys, types
RLPy = types.ModuleType("RLPy")

class Anything:
    """Accepts every call and answers with itself; the devices do nothing."""
    def __getattr__(self, name):
        return self
    def __call__(self, *args):
        return self

class RTcpCallback:
    pass

class RTcpClient:
    item = b""
    def GetDataSize(self, index):
        return len(RTcpClient.item)
    def GetDataAt(self, index, buffer):
        buffer[:] = RTcpClient.item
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

class RGlobal:
    @staticmethod
    def GetMocapManager(): return Anything()

RLPy.RTcpCallback, RLPy.RTcpClient, RLPy.RScene, RLPy.RGlobal = RTcpCallback, RTcpClient, RScene, RGlobal
RLPy.RFacialSetting = Anything()
RLPy.__getattr__ = lambda name: name  # enumerators by name
sys.modules["RLPy"] = RLPy
)";

struct Bridge {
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
    return Bridge{py::module_::import("RLPy").attr("RTcpClient"), m.attr("NetworkEventCallback")()};
  }());
  return b;
}

void run_item(benchmark::State& state, const std::string& item, int frames_per_item) {
  auto& b = bridge();
  b.client_class.attr("item") = py::bytes(item);
  for (auto _ : state) b.callback.attr("OnDataReceived")();
  state.SetItemsProcessed(state.iterations() * frames_per_item);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(item.size()));
}

void BM_body_frame(benchmark::State& state) {
  run_item(state, orvinta::samples::frame_line("body", orvinta::samples::body_values(3)), 1);
}
void BM_face_frame(benchmark::State& state) {
  run_item(state, orvinta::samples::frame_line("bs", orvinta::samples::face_values(3)), 1);
}
void BM_ten_body_frame_item(benchmark::State& state) {
  std::string item;
  for (int i = 0; i < 10; ++i)
    item += orvinta::samples::frame_line("body", orvinta::samples::body_values(i));
  run_item(state, item, 10);
}

// The floor: simdjson parsing the same body line alone.
void BM_body_parse_floor(benchmark::State& state) {
  const auto line = orvinta::samples::frame_line("body", orvinta::samples::body_values(3));
  simdjson::dom::parser parser;
  const simdjson::padded_string padded(line);
  for (auto _ : state) {
    auto doc = parser.parse(padded);
    benchmark::DoNotOptimize(doc.error());
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_body_frame);
BENCHMARK(BM_face_frame);
BENCHMARK(BM_ten_body_frame_item);
BENCHMARK(BM_body_parse_floor);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // QtGui's quaternion maths needs no window
  py::scoped_interpreter python;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
