// The scene's avatars and their faces (RLPy.RScene).
#pragma once

#include <string>
#include <vector>

#include "host/host_object.h"

namespace orvinta::host {

class FaceComponent : public HostObject {
 public:
  using HostObject::HostObject;
  std::string GetExpressionSetUid() const;
  std::vector<std::string> GetExpressionNames(const std::string& category, bool all) const;
};

class Avatar : public HostObject {
 public:
  using HostObject::HostObject;
  std::string GetName() const;
  FaceComponent GetFaceComponent() const;
  // Whether both name one avatar of the host, by the host's own equality.
  bool same_as(const Avatar& other) const;
};

// Asks the host anew each time and keeps its order, which the rows of the panel's avatar box
// follow.
std::vector<Avatar> GetAvatars();  // RLPy.RScene.GetAvatars()

// Whether the scene still lists `avatar`; false for none.
bool scene_holds(const Avatar& avatar);

}  // namespace orvinta::host
