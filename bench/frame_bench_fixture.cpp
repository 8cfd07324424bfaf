/*
 * Supplies the frame benches with text frames, the bridge module running over a small Python host,
 * and a floor that does the least work for the same frames. The host's queue of items and its
 * cursor are Python class attributes, so the bridge and a fetching floor draw from the same
 * sequence and each fetch moves it on for both. A Python interpreter must be running before
 * anything here touches the bridge. The first use of bridge() installs the host and creates the
 * devices, which a floor then looks up.
 */
#include "frame_bench_fixture.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "sample_frames.h"

namespace orvinta::bench {
namespace {

// GetDataSize only looks at the current item, while GetDataAt copies it and then steps the cursor,
// wrapping at the end. The size therefore has to be asked first: asked afterwards, it would be the
// next item's.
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

// Same number as range(65) in the host's GetExpressionNames; it sets the length of the face
// floor's list.
constexpr long kExpCount = 65;  // the bench avatar's CC4 Standard expressions

// For 0.123456789, Short gives 0.123457, ThreeDecimals gives 0.123 and Full gives 0.123456789.
std::string number_text(double value, Style style) {
  char buf[40];
  if (style == Style::Full) {
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    // to_chars writes no terminating zero, so the end pointer bounds the text.
    return std::string(buf, end);
  }
  int n = std::snprintf(buf, sizeof buf, style == Style::Short ? "%.6g" : "%.3f", value);
  return std::string(buf, static_cast<std::size_t>(n));
}

// Type "body" with the values 1 and 0.5 in Short style gives {"type":"body","values":[1,0.5]} and
// a line feed.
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

py::object interned(const char* name) {
  return py::reinterpret_steal<py::object>(PyUnicode_InternFromString(name));
}

// A Python exception shows as a null result and is rethrown as a C++ one; otherwise the new
// reference passes to the returned object. The closing nullptr marks the end of the variadic
// arguments.
template <class... Objects>
py::object call(const py::object& target, const py::object& method, const Objects&... arguments) {
  PyObject* result =
      PyObject_CallMethodObjArgs(target.ptr(), method.ptr(), arguments.ptr()..., nullptr);
  if (!result) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(result);
}

}  // namespace

std::vector<std::string> frame_lines(bool face, Style style) {
  std::vector<std::string> out;
  for (int i = 0; i < kDistinctFrames; ++i) {
    auto values = face ? orvinta::samples::face_values(i) : orvinta::samples::body_values(i);
    out.push_back(frame_line(face ? "bs" : "body", with_noise(values, style), style));
  }
  return out;
}

// Never destroyed: its references must not be released after the interpreter is gone.
Bridge& bridge() {
  // The host must be in sys.modules before the plug-in is imported, so that the name RLPy resolves
  // to it.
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

void set_sensitivity(int slider) {
  bridge().module.attr("on_value_change")(slider);
}

// Replaces the queue for every client, including that of a floor made earlier, and starts again at
// the first line. The list must not be empty, as the host indexes it at once.
void serve_lines(const std::vector<std::string>& lines) {
  py::list items;
  for (const auto& line : lines) items.append(py::bytes(line));
  bridge().client_class.attr("items") = items;
  bridge().client_class.attr("next") = 0;
}

Floor::Floor(bool face, Style style, bool fetch)
    : method_(interned("ProcessData")),
      size_method_(interned("GetDataSize")),
      data_method_(interned("GetDataAt")),
      item_index_(py::int_(0)),
      list_size_(face ? kExpCount : static_cast<long>(orvinta::core::kBodyValueCount)),
      fetch_(fetch) {
  // Must come before the device lookup below: RLPy has no real device objects until the bridge has
  // added them.
  auto& b = bridge();
  const auto lines = frame_lines(face, style);
  for (const auto& line : lines) lines_.emplace_back(line);
  serve_lines(lines);
  client_ = b.client_class();
  device_ = py::module_::import("RLPy").attr(face ? "facial_device" : "body_device");
  first_argument_ = face ? py::object(b.module.attr("mocap_avatar")) : py::object(py::int_(0));
  py::list ready(list_size_);
  for (long k = 0; k < list_size_; ++k) ready[static_cast<std::size_t>(k)] = py::float_(0.5);
  ready_list_ = ready;
}

py::object Floor::fetch_item() {
  const auto size = call(client_, size_method_, item_index_).cast<std::size_t>();
  // A null source leaves the bytes uninitialised, hence the fill that follows.
  PyObject* buffer = PyByteArray_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size));
  if (!buffer) throw py::error_already_set();
  std::fill_n(PyByteArray_AS_STRING(buffer), size, '\0');
  auto item = py::reinterpret_steal<py::object>(buffer);
  call(client_, data_method_, item_index_, item);
  return item;
}

void Floor::call_device(const py::object& list) {
  call(device_, method_, first_argument_, list);
}

// With fetch, the host's cursor picks the line and i is ignored. The result points into parser_,
// so it holds only until the next parse.
simdjson::simdjson_result<simdjson::dom::element> Floor::parse(std::size_t i) {
  if (!fetch_) return parser_.parse(lines_[i % lines_.size()]);
  auto item = fetch_item();
  // Up to the line feed: the rest of the item is the next line. The parser
  // copies the bytes, so the item may go.
  return parser_.parse(PyByteArray_AS_STRING(item.ptr()),
                       static_cast<std::size_t>(PyByteArray_GET_SIZE(item.ptr())) - 1);
}

void Floor::run_one(std::size_t i) {
  auto doc = parse(i);
  simdjson::dom::array values;
  // A failed parse also ends here, because simdjson carries its error through the lookup.
  if (doc["values"].get_array().get(values)) std::abort();
  numbers_.clear();
  // Short style writes 1.0 as 1, which parses as an integer; get_double converts that too.
  for (auto element : values) numbers_.push_back(element.get_double().value_unsafe());
  // Pads with zeros or cuts to the device's length: 60 face values would become 65, the last five
  // 0.
  numbers_.resize(static_cast<std::size_t>(list_size_), 0.0);
  PyObject* list = PyList_New(list_size_);
  // PyList_SET_ITEM takes over each new float's reference, so none is released here.
  for (long k = 0; k < list_size_; ++k) PyList_SET_ITEM(list, k, PyFloat_FromDouble(numbers_[k]));
  call_device(py::reinterpret_steal<py::object>(list));
}

// The fetch still moves the shared cursor, so the next fetching run gets the following line.
void Floor::host_calls_only() {
  fetch_item();
  call_device(ready_list_);
}

}  // namespace orvinta::bench
