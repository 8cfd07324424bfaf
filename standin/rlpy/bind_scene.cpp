// RScene, RIAvatar and RIFaceComponent over the scene of avatars.
#include <pybind11/stl.h>

#include "binding_support.h"

namespace orvinta::standin {

namespace {

struct RScene {};  // a namespace of static methods in the host's API

// Shares ownership of the avatar, so a face component that Python still holds stays usable after
// the scene is replaced.
struct FaceComponent {
  std::shared_ptr<AvatarModel> avatar;
};

py::list get_avatars() {
  record("RScene.GetAvatars");
  // The list is new on each call, so Python may add or remove entries without touching the scene's
  // own.
  py::list avatars;
  for (const auto& a : scene_avatars()) avatars.append(py::cast(a));
  return avatars;
}

}  // namespace

void bind_scene(py::module_& m) {
  // The shared_ptr holder lets Python and C++ own an avatar together; GetFaceComponent needs it to
  // take its argument as a shared_ptr.
  py::class_<AvatarModel, std::shared_ptr<AvatarModel>>(m, "RIAvatar")
      .def("GetName",
           [](const AvatarModel& a) {
             record("RIAvatar.GetName");
             return a.name;
           })
      .def("GetFaceComponent", [](const std::shared_ptr<AvatarModel>& a) {
        record("RIAvatar.GetFaceComponent");
        return FaceComponent{a};
      });

  py::class_<FaceComponent>(m, "RIFaceComponent")
      .def("GetExpressionSetUid",
           [](const FaceComponent& f) {
             record("RIFaceComponent.GetExpressionSetUid");
             return f.avatar->expression_set;
           })
      .def(
          "GetExpressionNames",
          [](const FaceComponent& f, py::object category, py::object all) {
            // Both arguments are journaled and otherwise unused.
            record("RIFaceComponent.GetExpressionNames", category, all);
            return f.avatar->expressions;  // every name: the stand-in has one category
          },
          py::arg("category") = "", py::arg("all") = true);

  py::class_<RScene>(m, "RScene").def_static("GetAvatars", &get_avatars);
}

}  // namespace orvinta::standin
