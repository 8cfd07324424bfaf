/*
 * Resolves the stored avatar index against the scene's list and puts that avatar, its name, face
 * type and expression count into the shared bridge state. update_dialog reaches select_avatar
 * through set_up_selection, which logs an exception and rethrows it. The avatar is stored before
 * prepare_devices runs, because the devices are bound to whatever mocap_avatar holds then.
 */
#include "capture/avatar_selection.h"

#include <QQuaternion>

#include "capture/prepare_avatar.h"
#include "capture/set_up.h"
#include "core/body_frame.h"
#include "core/face_weight_tables.h"
#include "host/bridge_errors.h"
#include "host/python_runtime.h"
#include "state/bridge_state.h"
#include "state/panel_view.h"

namespace orvinta::capture {
namespace {

// Negative positions count from the end; a position outside the list is the
// runtime's index error.
const host::Avatar& avatar_at(const std::vector<host::Avatar>& avatars, long index) {
  const long count = static_cast<long>(avatars.size());
  // With three avatars, -1 becomes 2 and -3 becomes 0; -4 becomes -1 and 3 stays 3, and both throw
  // below.
  const long position = index < 0 ? index + count : index;
  if (position < 0 || position >= count) throw OutOfRange("list index out of range");
  return avatars[static_cast<std::size_t>(position)];
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) {
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

void report_unsupported_profile(const std::string& face_type,
                                const std::vector<std::string>& expression_names) {
  state::show_log("Face Capture Not Supported");
  host::console_line(face_type);
  host::console_line("Expressions(" + std::to_string(expression_names.size()) + "):");
  host::console_line(joined(expression_names));
}

void reset_rotations(std::vector<QQuaternion>& quaternions) {
  // Without the clear, resize would keep the old rotations; after it, each entry is the identity
  // quaternion.
  quaternions.clear();
  quaternions.resize(core::kStoredRotations, QQuaternion());
}

}  // namespace

void update_dialog() {
  state::clear_log();
  set_up_selection();
}

bool select_avatar() {
  auto& st = state::bridge();
  const auto avatars = host::GetAvatars();
  if (avatars.empty()) {
    state::show_log("Can't find any avatar, please load a avatar first!");
    // An empty scene counts as unfinished but not failed, so Start asks for the panel to be opened
    // again and does not retry.
    return false;
  }
  st.mocap_avatar = avatar_at(avatars, st.avatar_index.value_or(0));
  const auto face_component = st.mocap_avatar.GetFaceComponent();
  st.set_up.avatar_name = st.mocap_avatar.GetName();
  state::show_log("Avatar: " + *st.set_up.avatar_name + " Selected");
  st.face_type = face_component.GetExpressionSetUid();
  const auto expression_names = face_component.GetExpressionNames("", true);
  st.exp_count = static_cast<long>(expression_names.size());

  // An unsupported face does not stop the selection: the rotations are still reset and the devices
  // still prepared.
  if (core::profile_index(*st.face_type) < 0) {
    // face_weights and device_weights keep the lists of the last supported avatar.
    report_unsupported_profile(*st.face_type, expression_names);
  } else {
    st.device_weights = std::vector<double>(expression_names.size(), 0.0);
    st.face_weights.assign(expression_names.size(), 0.0);
  }
  reset_rotations(st.body.quaternions);
  // Set before the devices are prepared: if that throws, Start repeats only the preparation, not
  // the whole selection.
  st.set_up.avatar_read = true;
  prepare_devices();
  return true;
}

void show_capturing_avatar() {
  state::clear_log();
  state::show_log("Avatar: " + state::bridge().mocap_avatar.GetName() + " Selected");
}

}  // namespace orvinta::capture
