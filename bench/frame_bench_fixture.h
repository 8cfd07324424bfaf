// What the frame benches share: the frames in three number styles, the
// built bridge module over an idle Python host, and the floor a bridge
// cannot go below.
#pragma once

#include <pybind11/embed.h>
#include <simdjson.h>

#include <cstddef>
#include <string>
#include <vector>

namespace orvinta::bench {

namespace py = pybind11;

// Three number styles a capture server may write: the sample writer's short
// "%.6g", three decimals, and the shortest round-trip text of full doubles
// (what Python's json.dumps writes).
enum class Style { Short, ThreeDecimals, Full };
inline const char* const kStyleNames[] = {"%.6g", "3 decimals", "full precision"};

constexpr int kDistinctFrames = 16;  // so neither the bridge nor the floor sees one frame only

std::vector<std::string> frame_lines(bool face, Style style);

struct Bridge {
  py::module_ module;
  py::object client_class;
  py::object callback;
};

// Loaded once, over a small RLPy written in Python whose devices do nothing:
// any module of that name serves the bridge.
Bridge& bridge();

// The slider's value: sensitivity is a tenth of it.
void set_sensitivity(int slider);

// The host's client hands out these lines, one per notification, in turn.
void serve_lines(const std::vector<std::string>& lines);

// The floor: what any bridge must do for the frame, and nothing more. With
// `fetch`, also what the host's own calls for the received item cost: its
// size, a zeroed buffer and the copy into it, as the bridge must ask for them.
class Floor {
 public:
  Floor(bool face, Style style, bool fetch);
  // Parses, reads every number, builds the device's list and calls the device.
  void run_one(std::size_t i);
  // Only the host's calls: the item fetched and the device called with a list
  // made beforehand. What every plug-in pays in the host, whatever its code.
  void host_calls_only();

 private:
  simdjson::simdjson_result<simdjson::dom::element> parse(std::size_t i);
  py::object fetch_item();
  void call_device(const py::object& list);

  simdjson::dom::parser parser_;
  std::vector<simdjson::padded_string> lines_;
  std::vector<double> numbers_;
  py::object device_, first_argument_, client_, ready_list_;
  py::object method_, size_method_, data_method_, item_index_;
  long list_size_;
  bool fetch_;
};

}  // namespace orvinta::bench
