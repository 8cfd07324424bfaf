#include "simulator/foot_lock.h"

#include <cmath>

#include "simulator/stream_pose.h"

namespace orvinta::sim {
namespace {

constexpr double kPlanted = 2.0;     // cm above the file's floor
constexpr double kStillSpeed = 5.0;  // cm/s along the floor

QVector3D along_floor(const QVector3D& v) {
  return QVector3D(v.x(), 0, v.z());
}

bool planted(const FrameContacts& now, const FrameContacts& before, std::size_t g, double floor,
             double frame_time) {
  const QVector3D step = along_floor(now.file_joint[g] - before.file_joint[g]);
  return now.file[g].y() - floor <= kPlanted && before.file[g].y() - floor <= kPlanted &&
         step.length() < kStillSpeed * frame_time;
}

}  // namespace

void lock_planted_feet(std::vector<BodyValues>& frames, const std::vector<FrameContacts>& contacts,
                       const std::vector<ContactGroup>& groups,
                       const std::array<QVector3D, tables::kBoneCount>& offsets, double floor,
                       double frame_time) {
  std::vector<std::size_t> feet;
  for (std::size_t g = 0; g < groups.size(); ++g)
    if (groups[g].bone >= 0 &&
        tables::bone_records[static_cast<std::size_t>(groups[g].bone)].name.ends_with("foot"))
      feet.push_back(g);
  QVector3D shift;
  std::vector<QVector3D> last(groups.size());
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const StreamPose pose = stream_pose(frames[f], offsets);
    QVector3D sum;
    int count = 0;
    for (std::size_t g : feet) {
      const QVector3D ankle = pose.at[static_cast<std::size_t>(groups[g].bone)];
      if (f > 0 && planted(contacts[f], contacts[f - 1], g, floor, frame_time)) {
        sum += along_floor(contacts[f].file_joint[g] - contacts[f - 1].file_joint[g]) -
               along_floor(ankle - last[g]);
        ++count;
      }
      last[g] = ankle;
    }
    if (count > 0) shift += sum / static_cast<float>(count);
    frames[f][0] += shift.x();
    frames[f][2] += shift.z();
  }
}

}  // namespace orvinta::sim
