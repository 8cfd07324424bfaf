#include "stream/data_received.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "core/body_frame.h"
#include "core/face_frame.h"
#include "core/face_weight_tables.h"
#include "core/frame_faults.h"
#include "core/stream_decoder.h"
#include "host/host_tcp.h"
#include "state/bridge_state.h"

namespace orvinta::stream {
namespace {

// Whether the frame's step took it. A face frame while face capture is off is
// set aside by the plug-in itself, so it counts as taken.
bool apply_frame(core::Frame& frame) {
  if (frame.kind == core::FrameKind::Face) {
    if (!state::bridge().do_facecap) return true;
    return frame.values.present && apply_face_frame(frame.values);
  }
  return frame.values.present && apply_body_frame(frame.values);
}

// Nothing is driven without an avatar and its device, set up to the end:
// before an avatar is chosen, after the host refused a call of the set-up
// (a device of half a set-up, or of the avatar before), once the avatar left
// the scene. A sound frame is then taken without a device call.
bool drives(const host::HostObject& device) {
  return state::bridge().set_up.finished && !state::bridge().mocap_avatar.is_none() &&
         !device.is_none();
}

// What became of a frame at its step.
struct Outcome {
  bool taken = false;
  std::string host_error;  // the host's error, when its call raised
};

// A bad frame ends only itself, silently; the next line goes on. What the
// host raised is kept for the link's tally, never printed.
Outcome apply_guarded(core::Frame& frame) {
  try {
    return {apply_frame(frame), {}};
  } catch (const std::exception& error) {  // the host's errors too
    return {false, error.what()};
  }
}

// The most weights a face frame may carry: the avatar's, or the stream's own
// count before an avatar gave the face its lists.
std::size_t face_weight_limit() {
  const auto& face_weights = state::bridge().face_weights;
  return face_weights.empty() ? core::kFaceWeightCount : face_weights.size();
}

std::optional<core::DropReason> values_fault(const core::Frame& frame) {
  return frame.kind == core::FrameKind::Face
             ? core::face_values_fault(frame.values, face_weight_limit())
             : core::body_values_fault(frame.values);
}

// Whether a frame its step takes goes on to a device call.
bool reaches_device(const core::Frame& frame) {
  if (frame.kind == core::FrameKind::Face)
    return state::bridge().do_facecap && drives(state::bridge().facial_device);
  return drives(state::bridge().body_device);
}

// Applies the frame and counts it; one the step refused for a fault of its
// values is counted as a dropped line instead, one the host refused under
// its own reason. A running take counts them too. Returns whether the host
// refused it.
bool take_frame(core::Frame& frame, double now) {
  auto& st = state::bridge();
  auto& health = st.link.health();
  const bool to_device = reaches_device(frame);
  const Outcome outcome = apply_guarded(frame);
  if (!outcome.taken) {
    if (const auto fault = values_fault(frame)) {
      health.count_drop(core::Drop{frame.line, *fault, frame.text.substr(0, core::kDropTextBytes)},
                        now);
      st.take.count_drop(*fault);
      return false;
    }
    if (!outcome.host_error.empty()) {
      health.count_host_refusal(frame.line, outcome.host_error, now);
      st.take.count_refused();
      return true;
    }
  }
  if (outcome.taken && to_device) st.take.count_applied(frame.kind, now);
  health.count_frame(frame.kind, now);
  return false;
}

}  // namespace

bool apply_received_item() {
  auto& st = state::bridge();
  const long size = st.tcp_client.GetDataSize();
  st.data = host::ByteBuffer::zeros(static_cast<std::size_t>(size));
  st.tcp_client.GetDataAt(st.data);
  // Our own reference keeps the buffer alive while frames run host calls.
  const host::ByteBuffer item = st.data;
  // One clock read for the whole item: its frames arrived together.
  const double now = core::link_clock();
  // Bytes that no line end closes are news too: the panel says so.
  const auto bytes = item.bytes();
  st.link.health().note_item({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, now);
  bool host_refused = false;
  st.decoder.feed(
      bytes, [now, &host_refused](core::Frame& frame) { host_refused |= take_frame(frame, now); },
      [now](const core::Drop& drop) {
        state::bridge().link.health().count_drop(drop, now);
        state::bridge().take.count_drop(drop.reason);
      });
  return host_refused;
}

bool apply_face_frame(const core::FrameValues& values) {
  auto& st = state::bridge();
  std::vector<double> unset;  // before the first avatar there is no device_weights
  auto& device_weights = st.device_weights ? *st.device_weights : unset;
  const core::FaceSettings settings{st.sensitivity, st.strengths,
                                    st.face_type ? core::profile_index(*st.face_type) : -1,
                                    st.exp_count};
  if (!core::apply_face_values(values, settings, st.face_weights, device_weights)) return false;
  if (!drives(st.facial_device)) return true;
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(0L, st.exp_count)),
                                           device_weights.size());
  st.facial_device.ProcessData(st.mocap_avatar, {device_weights.data(), count});
  return true;
}

bool apply_body_frame(core::FrameValues& values) {
  auto& st = state::bridge();
  // The frame's own values become the device data, smoothed in place.
  auto& body_list = values.numbers;
  if (core::apply_body_values(body_list, values.is_array, st.sensitivity, st.body) !=
      core::BodyResult::Send)
    return false;
  if (!drives(st.body_device)) return true;
  st.body_device.ProcessData(0, body_list);
  return true;
}

}  // namespace orvinta::stream
