#include "simulator/foot_lock.h"

#include <algorithm>
#include <cmath>

#include "simulator/stream_pose.h"

namespace orvinta::sim {
namespace {

QVector3D along_floor(const QVector3D& v) {
  return QVector3D(v.x(), 0, v.z());
}

// 1 up to `full`, 0 from `none` on, and in between in proportion: a foot at
// the edge of standing counts a little, so that noise does not switch it.
float ramp(double value, double full, double none) {
  return static_cast<float>(std::clamp((none - value) / (none - full), 0.0, 1.0));
}

// How surely a foot stands in the file: low on its floor and still along it.
float planted(const FrameContacts& now, const FrameContacts& before, std::size_t g, double floor,
              double frame_time) {
  const double speed = along_floor(now.file_joint[g] - before.file_joint[g]).length() / frame_time;
  const double height = std::max(now.file[g].y(), before.file[g].y()) - floor;
  return ramp(height, 2.0, 3.0) * ramp(speed, 4.0, 6.0);  // cm above the floor; cm/s
}

}  // namespace

void lock_planted_feet(std::vector<BodyValues>& frames, const std::vector<FrameContacts>& contacts,
                       const std::vector<ContactGroup>& groups,
                       const std::array<QVector3D, core::kBoneCount>& offsets, double floor,
                       double frame_time) {
  std::vector<std::size_t> feet;
  for (std::size_t g = 0; g < groups.size(); ++g)
    if (groups[g].bone >= 0 &&
        core::bone_records[static_cast<std::size_t>(groups[g].bone)].name.ends_with("foot"))
      feet.push_back(g);
  QVector3D shift;
  std::vector<QVector3D> last(groups.size());
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const StreamPose pose = stream_pose(frames[f], offsets);
    QVector3D sum;
    float weight = 0;
    for (std::size_t g : feet) {
      const QVector3D ankle = pose.at[static_cast<std::size_t>(groups[g].bone)];
      if (f > 0) {
        const float w = planted(contacts[f], contacts[f - 1], g, floor, frame_time);
        sum += w * (along_floor(contacts[f].file_joint[g] - contacts[f - 1].file_joint[g]) -
                    along_floor(ankle - last[g]));
        weight += w;
      }
      last[g] = ankle;
    }
    shift += sum / std::max(1.0f, weight);
    frames[f][0] += shift.x();
    frames[f][2] += shift.z();
  }
}

}  // namespace orvinta::sim
