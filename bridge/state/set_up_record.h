// Whether the devices drive the avatar the panel names: the last set-up of
// the devices (an avatar selection, or a preparation alone) ran to its end.
// A set-up keeps no guard and rolls nothing back, so until one finishes no
// frame goes to a device and no capture starts.
#pragma once

#include <optional>
#include <string>

namespace orvinta::state {

struct SetUpRecord {
  bool finished = false;
  // The last selection read the avatar through (its face profile and
  // expressions) and went on to the preparation: a failed set-up then needs
  // the preparation again, else the whole selection.
  bool avatar_read = false;
  // An error stopped it, and Start tries it again; otherwise there was
  // nothing to set up (no avatar in the scene, the avatar deleted).
  bool failed = false;
  // Why no avatar is driven: "the host refused Initialize: RuntimeError: …",
  // another error's text, or what was missing; empty before any set-up.
  std::string reason;
  // The avatar's name as the host told it to the last selection.
  std::optional<std::string> avatar_name;
};

}  // namespace orvinta::state
