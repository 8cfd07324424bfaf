#include <array>
#include <cstdio>
#include <set>
#include <string_view>

#include "avatar_scene.h"
#include "core/face_weight_tables.h"

namespace orvinta::standin {

namespace {

struct SceneRow {
  const char* name;
  const char* expression_set;
  std::size_t expression_count;
};

// The first must be a supported profile: the panel selects it on opening.
constexpr std::array<SceneRow, 5> kDefaultScene = {{
    {"Kevin", "CC4 Standard", 65},
    {"Jenna", "CC4 Extended", 144},
    {"Marcus", "IC7 Standard", 132},
    {"Aiko", "CC5 MetaHuman", 227},
    {"Rook", "Custom Rig", 40},
}};

std::string generic_name(std::size_t i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Expression_%03zu", i + 1);
  return buf;
}

// A weight that drives several expressions names the first; the others get
// a numbered suffix, so names stay unique as a host's would.
std::string unique_name(std::string base, std::set<std::string>& used) {
  std::string name = base;
  for (int n = 2; used.count(name); ++n) name = base + "_" + std::to_string(n);
  used.insert(name);
  return name;
}

std::span<const int> mapping_for(const std::string& set, std::size_t count) {
  const int p = core::profile_index(set);
  if (p < 0 || core::profiles[p].mapping.size() != count) return {};
  return core::profiles[p].mapping;
}

}  // namespace

std::vector<std::string> make_expression_names(const std::string& expression_set,
                                               std::size_t count) {
  const std::span<const int> mapping = mapping_for(expression_set, count);
  std::set<std::string> used;
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const int w = mapping.empty() ? -1 : mapping[i];
    names.push_back(
        unique_name(w < 0 ? generic_name(i) : std::string(core::face_weight_names[w]), used));
  }
  return names;
}

std::vector<AvatarModel> default_scene() {
  std::vector<AvatarModel> avatars;
  for (const SceneRow& row : kDefaultScene)
    avatars.push_back({row.name, row.expression_set,
                       make_expression_names(row.expression_set, row.expression_count)});
  return avatars;
}

}  // namespace orvinta::standin
