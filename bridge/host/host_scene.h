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
  // If the host answers None, the result is empty (is_none()), and the error comes only with the
  // first call made on it.
  FaceComponent GetFaceComponent() const;
};

// Asks the host anew each time and keeps its order, which the rows of the panel's avatar box
// follow.
std::vector<Avatar> GetAvatars();  // RLPy.RScene.GetAvatars()

}  // namespace orvinta::host
