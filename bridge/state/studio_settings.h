// The studio's set-up, kept between host sessions with QSettings
// (organisation "Orvinta", application "MoCap": the registry on Windows,
// $XDG_CONFIG_HOME/Orvinta/MoCap.conf on Linux): the address of the last
// Connect and the ones before it, the sensitivity, face capture and its
// parts, the body part and the capture mode. Each is written when it
// changes, so a host that is killed keeps it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvinta::state {

struct BridgeState;

namespace settings {

inline constexpr std::size_t kRecentServerCount = 5;

// Puts what is kept into the bridge state. A value that is missing, of the
// wrong kind or out of range leaves the state's own default.
void restore_studio_setup(BridgeState& st);

// The address of a Connect, first of the recent ones.
void keep_server(const std::string& address);
// The last addresses connected to, newest first, at most kRecentServerCount.
std::vector<std::string> recent_servers();

void keep_sensitivity(double sensitivity);
void keep_face_capture(bool on);
void keep_face_part(int part_id, bool on);
void keep_body_part(long index);
void keep_capture_mode(bool preview);

}  // namespace settings
}  // namespace orvinta::state
