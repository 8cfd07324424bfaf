// The bridge's one set of module-level values, alive from the module's load
// until the host unloads it. Every layer reads and writes it by name; the
// host calls the bridge one call at a time on its UI thread, so there is no
// lock.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/body_frame.h"
#include "core/face_frame.h"
#include "core/face_weight_tables.h"
#include "core/frame_decoder.h"
#include "core/link_life.h"
#include "core/stream_decoder.h"
#include "core/take_tally.h"
#include "host/host_api.h"
#include "state/panel_view.h"
#include "state/set_up_record.h"

namespace orvinta::state {

struct BridgeState {
  host::Avatar mocap_avatar;
  host::TcpClient tcp_client;
  host::TcpCallbackObject network_callback;
  host::MocapManager mocap_manager;
  host::BodyDevice body_device;
  host::FacialDevice facial_device;
  // Whether the devices above drive mocap_avatar, and why not.
  SetUpRecord set_up;
  bool do_mocap = false;
  bool do_facecap = true;
  long exp_count = 0;
  double sensitivity = 1.0;
  core::BodyState body;              // hip_x, hip_y, hip_z and quaternions
  std::vector<double> face_weights;  // exps: the smoothed face weights
  long part_index = 0;
  // ui: the panel last built, none before the first build.
  std::unique_ptr<PanelView> panel;
  bool connected = false;
  core::FacePartStrengths strengths = core::kFacePartsAtLoad;

  // Not set at load; written before any reader runs.
  std::optional<long> avatar_index;
  std::optional<std::string> face_type;
  // exp_array: the face device's weights, in the avatar's expression order
  std::optional<std::vector<double>> device_weights;
  host::ByteBuffer data;

  // What the item's end cut off, waiting for the next item.
  core::StreamDecoder decoder;

  // The link's life: its state, health and retries. Turned by stream/link only.
  core::LinkLife link;
  // What the capture keeps of a lost link; written by capture/ only. A
  // preview the loss ended starts again once the retries bring the link
  // back; a recording that ended with the link is said until a capture starts.
  bool resume_preview = false;
  bool recording_ended = false;

  // What a panel built anew shows besides the layout: the server field's text
  // of the last connect attempt (the live link's), and the running capture's mode.
  std::optional<std::string> server_tried;
  bool capture_previews = true;
  // The mode the panel's buttons last chose, kept between host sessions.
  bool preview_mode = true;

  // The recording that runs, counted from its start; the report of the last
  // one that ended, shown on the status line until the next capture starts.
  core::TakeTally take;
  std::optional<core::TakeReport> last_take;
  bool take_on_show = false;
};

// The module's state; created by load_bridge_state().
BridgeState& bridge();

// The load-time effects: imports RLPy, creates the TCP client, then fetches
// the mocap manager; then the studio's set-up kept from the last session.
// Throws (the host's error) and leaves no state on failure.
void load_bridge_state();

}  // namespace orvinta::state
