// The capture stream's skeleton: 59 bones with their parents, the host bone
// each one drives, and the rest pose. Constant data, shared by the bridge and
// by the stand-in tools that speak the same stream.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace orvinta::core {

inline constexpr std::size_t kBoneCount = 59;
// Per bone: position x, y, z (cm), rotation about x, y, z (degrees).
inline constexpr std::size_t kBlockSize = 6;
inline constexpr std::size_t kBodyValueCount = kBoneCount * kBlockSize;  // 354

struct BoneRecord {
  std::string_view name;       // the stream's own name, lower case
  std::string_view parent;     // empty for the root
  std::string_view host_bone;  // the host bone it drives
};

extern const std::array<BoneRecord, kBoneCount> bone_records;
extern const std::array<double, kBodyValueCount> t_pose_data;

// Position of the bone `name` in bone_records, or kBoneCount when there is none.
std::size_t bone_index(std::string_view name);

}  // namespace orvinta::core
