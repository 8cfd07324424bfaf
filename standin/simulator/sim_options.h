// Everything a run of the simulator can be told, with the defaults of the
// command: loopback on the plug-in panel's default port, 60 body and 60 face
// frames a second from the built-in performance, looping, no faults.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "coordinate_basis.h"

namespace orvinta::sim {

enum class SourceType { Builtin, Bvh, Stream };

struct FaultOptions {
  double split = 0.0;            // probability that a frame goes out in 2-3 separate writes
  double malformed = 0.0;        // probability of a malformed JSON line before a frame
  double bad_utf8 = 0.0;         // probability of a line with an invalid UTF-8 byte before a frame
  double byte_order_mark = 0.0;  // probability that a frame goes out behind a byte-order mark
  std::optional<std::uint64_t> drop_after;  // close each link after this many frames
};

struct SimOptions {
  QString host = QStringLiteral("127.0.0.1");
  std::uint16_t port = 8765;        // 0 picks a free port
  std::optional<double> body_rate;  // unset: 60, or a BVH file's own frame rate
  double face_rate = 60.0;          // 0 turns face frames off
  bool full_speed = false;          // ignore the clock, write as fast as the socket drains
  SourceType source = SourceType::Builtin;
  QString source_path;
  std::optional<standin::SignedAxis> bvh_up;  // unset: read from the file's rest pose
  QString bone_map_path;                      // empty: joints matched by name alone
  bool list_matches = false;                  // write out each joint's bone, then end
  QString record_path;                        // empty: no recording
  std::optional<double> duration_s;           // stop the server after this long
  std::optional<std::uint64_t> frames;        // body and face frames per client, then close it
  bool stats = false;
  bool loop = true;
  FaultOptions faults;
  std::uint64_t seed = 1;
  std::size_t max_queued_bytes = 256 * 1024;  // per client, before frames wait
};

inline constexpr double kDefaultRate = 60.0;

}  // namespace orvinta::sim
