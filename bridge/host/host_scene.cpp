// The scene's avatars and their faces (RLPy.RScene).
#include "host/host_scene.h"

#include "host/python_calls.h"

namespace orvinta::host {

// Reads names and faces from the scene's avatars and compares avatars, converting the host's
// answers to C++ strings and wrappers.
std::string FaceComponent::GetExpressionSetUid() const {
  return py::str(call("GetExpressionSetUid"));
}

std::vector<std::string> FaceComponent::GetExpressionNames(const std::string& category,
                                                           bool all) const {
  std::vector<std::string> names;
  for (auto name : call("GetExpressionNames", category, all)) names.push_back(py::str(name));
  return names;
}

std::string Avatar::GetName() const {
  return py::str(call("GetName"));
}

FaceComponent Avatar::GetFaceComponent() const {
  return FaceComponent(call("GetFaceComponent"));
}

bool Avatar::same_as(const Avatar& other) const {
  // Identity is tried first, so Python's equality, which may run host code, is asked only for two
  // distinct objects. Two empty avatars do not match.
  return !is_none() && !other.is_none() && (obj_.is(other.obj_) || obj_.equal(other.obj_));
}

std::vector<Avatar> GetAvatars() {
  std::vector<Avatar> avatars;
  const auto listed =
      named_call("GetAvatars", [] { return rlpy_attr("RScene").attr("GetAvatars")(); });
  // The loop only lends its element; borrowing takes a reference that the stored avatar keeps.
  for (auto avatar : listed) avatars.emplace_back(py::reinterpret_borrow<py::object>(avatar));
  return avatars;
}

bool scene_holds(const Avatar& avatar) {
  // Lists the scene afresh on every call.
  for (const auto& listed : GetAvatars())
    if (listed.same_as(avatar)) return true;
  return false;
}

}  // namespace orvinta::host
