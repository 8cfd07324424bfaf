// libFuzzer target over the stream core as the bridge drives it: data items
// through the decoder with its kept partial line, frames into the face and
// body steps over a small bridge-like state.
//
// Every line the quick plain-layout reader takes is also read by simdjson's
// full parse: both must give the same kind and the same doubles, bit for bit.
//
// Input: byte 0 chooses the sensitivity and the face profile; the rest is cut into
// data items at every 0xFF byte (never part of valid UTF-8, so a seed file
// stays readable).
#include <simdjson.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/body_frame.h"
#include "core/face_frame.h"
#include "core/face_weight_tables.h"
#include "core/frame_decoder.h"
#include "core/plain_frame_reader.h"
#include "core/stream_decoder.h"

namespace {

using namespace orvinta;

struct FuzzState {
  core::FaceSettings face;
  std::vector<double> face_weights, device_weights;
  core::BodyState body;
  std::vector<double> body_list;

  explicit FuzzState(std::uint8_t config) {
    face.sensitivity = (config % 11) / 10.0;
    face.profile = (config / 11) % 5 - 1;  // -1: an unsupported face
    face.exp_count =
        face.profile < 0 ? 52 : static_cast<long>(core::profiles[face.profile].mapping.size());
    face_weights.assign(static_cast<std::size_t>(face.exp_count), 0.0);
    device_weights.assign(face_weights.size(), 0.0);
    body.quaternions.assign(60, QQuaternion());
  }
};

void check(bool holds) {
  if (!holds) __builtin_trap();
}

bool all_finite(const std::vector<double>& v) {
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

void apply(const core::Frame& frame, FuzzState& st) {
  if (frame.kind == core::FrameKind::Face) {
    if (!frame.values.present) return;
    bool sent = core::apply_face_values(frame.values, st.face, st.face_weights, st.device_weights);
    check(all_finite(st.face_weights));
    if (sent) check(all_finite(st.device_weights));
    return;
  }
  st.body_list = frame.values.numbers;
  auto result =
      core::apply_body_values(st.body_list, frame.values.is_array, st.face.sensitivity, st.body);
  // The device never gets a value that is not a number; bone 60 is never turned.
  if (result == core::BodyResult::Send) check(all_finite(st.body_list));
  check(st.body.quaternions[59] == QQuaternion());
  check(std::isfinite(st.body.hip_x) && std::isfinite(st.body.hip_y) &&
        std::isfinite(st.body.hip_z));
}

// The full parse's reading of a line the quick reader took.
void check_plain_reading(std::string_view line) {
  core::FrameKind kind{};
  core::FrameValues values;
  if (!core::read_plain_frame(line, kind, values)) return;
  static simdjson::dom::parser parser;
  const simdjson::padded_string padded(line);
  simdjson::dom::element root;
  std::string_view type;
  simdjson::dom::array array;
  check(!parser.parse(padded).get(root) && !root["type"].get_string().get(type) &&
        !root["values"].get_array().get(array));
  check(kind == (type == "bs" ? core::FrameKind::Face : core::FrameKind::Body));
  check(values.present && values.is_array && values.numbers.size() == array.size());
  std::size_t i = 0;
  for (auto element : array) {
    double number = 0;
    check(!element.get_double().get(number));
    check(std::bit_cast<std::uint64_t>(number) ==
          std::bit_cast<std::uint64_t>(values.numbers[i++]));
  }
}

void check_plain_readings(std::span<const std::uint8_t> item) {
  std::string_view rest(reinterpret_cast<const char*>(item.data()), item.size());
  for (auto lf = rest.find('\n'); !rest.empty(); lf = rest.find('\n')) {
    check_plain_reading(rest.substr(0, lf));
    if (lf == std::string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  FuzzState st(data[0]);
  core::StreamDecoder decoder;
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  auto on_frame = [&](core::Frame& frame) { apply(frame, st); };
  auto on_drop = [](const core::Drop& drop) { check(drop.text.size() <= core::kDropTextBytes); };
  while (true) {
    std::size_t cut = 0;
    while (cut < rest.size() && rest[cut] != 0xFF) ++cut;
    check_plain_readings(rest.first(cut));
    decoder.feed(rest.first(cut), on_frame, on_drop);
    check(decoder.partial_size() <= core::StreamDecoder::kMaxPartialLine);
    if (cut == rest.size()) break;
    rest = rest.subspan(cut + 1);
  }
  return 0;
}
