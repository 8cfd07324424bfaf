// The face parts: groups of the stream's face weights that the panel
// switches on and off one by one. A row is the whole part; the strengths, the
// panel's boxes, the module's names and the protocol document's face column
// are all made from this table, so a new part is one more row here and its
// box in the layout file.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "core/face_weight_tables.h"

namespace orvinta::core {

// A part's face weight indices, in the order its strength is applied.
class WeightIds {
 public:
  using value_type = int;

  // More ids than the vector has weights is a compile error in the table.
  constexpr WeightIds(std::initializer_list<int> ids) {
    for (int id : ids) ids_[count_++] = id;
  }
  constexpr const int* begin() const { return ids_.data(); }
  constexpr const int* end() const { return ids_.data() + count_; }
  constexpr std::size_t size() const { return count_; }

 private:
  std::array<int, kFaceWeightCount> ids_{};
  std::size_t count_ = 0;
};

struct FacePart {
  std::string_view name;             // as the protocol document writes it
  std::string_view strength_name;    // the module's attribute of its strength
  std::string_view weight_ids_name;  // the module's attribute of its weight ids
  const char* box;                   // its check box in OrvintaMoCap.ui
  int strength_at_load;              // 1 on, 0 off
  WeightIds weight_ids;
};

// Each row: name, the module's attributes of its strength and of its weight
// ids, its box, its strength at load, then its weight ids. In the order the
// strengths are applied; the position is the part id that the part's box
// hands to on_faceparts_change.
// clang-format off
inline constexpr FacePart face_parts[] = {
    {"brow",  "brow_strength",  "brow_bs_ids",  "qtBrowsBtn", 1,
     {41, 42, 43, 44, 45}},
    {"eye",   "eye_strength",   "eye_bs_ids",   "qtEyesBtn",  1,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
    {"nose",  "nose_strength",  "nose_bs_ids",  "qtNoseBtn",  1,
     {46, 47, 48, 49, 50}},
    {"mouth", "mouth_strength", "mouth_bs_ids", "qtMouthBtn", 1,
     {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}},
    {"jaw",   "jaw_strength",   "jaw_bs_ids",   "qtJawBtn",   1,
     {14, 15, 16, 17, 51}},
};
// clang-format on

inline constexpr std::size_t kFacePartCount = std::size(face_parts);

// The id of the part named `name`, exact text; -1 if there is none.
constexpr int face_part_index(std::string_view name) {
  for (std::size_t part = 0; part < kFacePartCount; ++part)
    if (face_parts[part].name == name) return static_cast<int>(part);
  return -1;
}

// The id of a part named in code: a name the table lacks does not compile.
consteval std::size_t face_part_id(std::string_view name) {
  const int part = face_part_index(name);
  if (part < 0) throw "no face part has this name";
  return static_cast<std::size_t>(part);
}

namespace checks {

// Scaling skips a weight no part holds and would scale one held twice twice.
constexpr bool every_weight_in_one_part() {
  std::array<int, kFaceWeightCount> holders{};
  for (const auto& part : face_parts)
    for (int id : part.weight_ids) {
      if (id < 0 || id >= static_cast<int>(kFaceWeightCount)) return false;
      ++holders[static_cast<std::size_t>(id)];
    }
  for (int count : holders)
    if (count != 1) return false;
  return true;
}

constexpr bool strengths_are_on_or_off() {
  for (const auto& part : face_parts)
    if (part.strength_at_load != 0 && part.strength_at_load != 1) return false;
  return true;
}

// The names find a part: in the document, the module and the layout.
constexpr bool names_are_unique() {
  for (std::size_t a = 0; a < kFacePartCount; ++a)
    for (std::size_t b = a + 1; b < kFacePartCount; ++b) {
      const FacePart &one = face_parts[a], &other = face_parts[b];
      if (one.name == other.name || one.strength_name == other.strength_name ||
          one.weight_ids_name == other.weight_ids_name ||
          std::string_view(one.box) == std::string_view(other.box))
        return false;
    }
  return true;
}

}  // namespace checks

static_assert(checks::every_weight_in_one_part(), "each weight belongs to exactly one face part");
static_assert(checks::strengths_are_on_or_off(), "a part's strength at load is 1 or 0");
static_assert(checks::names_are_unique(), "two face parts share a name, an attribute or a box");

}  // namespace orvinta::core
