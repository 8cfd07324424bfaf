#include "stream/data_received.h"

#include <pybind11/pybind11.h>

#include <algorithm>

#include "core/body_frame.h"
#include "core/face_frame.h"
#include "state/bridge_state.h"

namespace orvinta::stream {
namespace {

void apply_frame(Frame& frame) {
  if (frame.kind == FrameKind::Face) {
    if (!state().do_facecap) return;
    if (frame.values.present) apply_face_frame(frame.values);
  } else if (frame.values.present) {
    apply_body_frame(frame.values);
  }
}

// A bad frame ends only itself, silently; the next line goes on.
void apply_guarded(Frame& frame) {
  try {
    apply_frame(frame);
  } catch (pybind11::error_already_set&) {
  } catch (const std::exception&) {
  }
}

}  // namespace

void on_data_received() {
  auto& st = state();
  const long size = st.tcp_client.GetDataSize(0);
  st.data = host::ByteBuffer::zeros(static_cast<std::size_t>(size));
  st.tcp_client.GetDataAt(0, st.data);
  // Our own reference keeps the buffer alive while frames run host calls.
  const host::ByteBuffer item = st.data;
  st.decoder.feed(item.bytes(), apply_guarded);
}

void apply_face_frame(const FrameValues& values) {
  auto& st = state();
  std::vector<double> unset;  // before the first avatar there is no exp_array
  auto& exp_array = st.exp_array ? *st.exp_array : unset;
  const FaceSettings settings{st.sensitivity, st.strengths,
                              st.face_type ? tables::profile_index(*st.face_type) : -1,
                              st.exp_count};
  if (!apply_face_values(values, settings, st.exps, exp_array)) return;
  const auto count =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(0L, st.exp_count)), exp_array.size());
  st.facial_device.ProcessData(st.mocap_avatar, {exp_array.data(), count});
}

void apply_body_frame(FrameValues& values) {
  auto& st = state();
  // The frame's own values become the device data, smoothed in place.
  auto& body_list = values.numbers;
  if (apply_body_values(body_list, values.is_array, st.sensitivity, st.body) != BodyResult::Send)
    return;
  st.body_device.ProcessData(0, body_list);
}

}  // namespace orvinta::stream
