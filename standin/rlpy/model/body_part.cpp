/*
 * A body frame is narrowed here to the device's active part: the part's name gives a root bone, a
 * walk over the bone list flags that bone's subtree, and the blocks of unflagged bones are
 * overwritten from the T-pose. The frame changes in place, so this has to run before the values
 * are stored.
 */
#include "body_part.h"

#include <algorithm>

#include "core/skeleton_tables.h"

namespace orvinta::standin {
namespace {

struct PartRoot {
  const char* part;
  const char* host_bone;  // the part's first bone; everything below it moves too
};

constexpr PartRoot kPartRoots[] = {
    {"EBodyActivePart_UpperBody", "Spine"},
    {"EBodyActivePart_Head", "Neck"},
};

// Null means no restriction: a name absent from the table moves the whole body.
const char* root_of(const std::string& part) {
  for (const PartRoot& row : kPartRoots)
    if (part == row.part) return row.host_bone;
  return nullptr;
}

}  // namespace

std::vector<bool> bones_moved(const std::vector<BoneSetup>& bones, const std::string& active_part) {
  const char* root = root_of(active_part);
  std::vector<bool> moved(bones.size(), root == nullptr);
  if (!root) return moved;
  // Parents come before their children, so one pass marks whole subtrees.
  for (std::size_t i = 0; i < bones.size(); ++i) {
    // The root is matched by the host's bone name, parents by the device's own names.
    if (bones[i].host_bone == root) {
      moved[i] = true;
      continue;
    }
    for (std::size_t p = 0; p < i; ++p)
      if (bones[p].name == bones[i].parent) {
        moved[i] = moved[p];
        break;
      }
  }
  return moved;
}

void hold_unmoved_bones(const BodyDeviceModel& device, std::vector<double>& values) {
  constexpr std::size_t block = core::kBlockSize;
  if (!root_of(device.settings.active_part)) return;  // the whole body moves
  const std::vector<bool> moved = bones_moved(device.bones, device.settings.active_part);
  // On a size mismatch the frame stays as received, which keeps the copies below inside both
  // vectors.
  if (device.t_pose.size() != values.size() || moved.size() * block > values.size()) return;
  for (std::size_t bone = 0; bone < moved.size(); ++bone) {
    if (moved[bone]) continue;
    const auto from = device.t_pose.begin() + static_cast<std::ptrdiff_t>(bone * block);
    std::copy(from, from + block, values.begin() + static_cast<std::ptrdiff_t>(bone * block));
  }
}

}  // namespace orvinta::standin
