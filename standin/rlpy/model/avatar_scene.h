// The scene the host holds: its avatars, each with its expression set.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace orvinta::standin {

struct AvatarModel {
  std::string name;
  std::string expression_set;            // what GetExpressionSetUid answers
  std::vector<std::string> expressions;  // what GetExpressionNames answers
  bool in_scene = true;                  // false once deleted from the scene
};

// Scene file: {"avatars": [{"name": ..., "expression_set": ..., "expressions": [...]}
//              or {"name": ..., "expression_set": ..., "expression_count": N}, ...]}
// With a count, the names are made up: for a supported set of its usual size
// they follow the face weight that drives each expression.
// Throws std::runtime_error naming the file and the fault.
std::vector<AvatarModel> load_scene_file(const std::string& path);
std::vector<AvatarModel> parse_scene_json(const std::string& text);
std::vector<AvatarModel> default_scene();
// Expression names for a set of `count` expressions (see the file format).
std::vector<std::string> make_expression_names(const std::string& expression_set,
                                               std::size_t count);
void set_scene(std::vector<AvatarModel> avatars);
// Deletes the first avatar named `name`, as a user deletes one in the host:
// the scene no longer lists it, and objects that named it see it gone.
// False when the scene has no avatar of that name.
bool remove_avatar(const std::string& name);
const std::vector<AvatarModel>& scene();
// The avatars as the Python surface hands them out: one object per scene
// entry, the same object while the scene stays.
const std::vector<std::shared_ptr<AvatarModel>>& scene_avatars();

}  // namespace orvinta::standin
