/*
 * Measures how high a capture's soles stand above its own floor and turns that into a hip shift
 * for each frame. source_feet works from the rest pose, and lowest_source_point applies its result
 * to one posed frame. Those points, one per frame and scaled to centimetres, go to hip_lifts,
 * which finds the floor through floor_height. Heights are y in the stream's axes; poses stay in
 * the file's axes until mapped.
 */
#include "simulator/foot_grounding.h"

#include <algorithm>
#include <cmath>

namespace orvinta::sim {

SourceFeet source_feet(const BvhClip& clip, const std::vector<int>& ankles,
                       const std::vector<QVector3D>& rest, const standin::AxisMap& to_stream) {
  SourceFeet out;
  for (int ankle : ankles) {
    if (ankle < 0) continue;
    SourceFeet::Foot foot;
    foot.ankle = ankle;
    float lowest = rest[static_cast<std::size_t>(ankle)].y();
    // Starting after the ankle relies on the clip listing parents before their children.
    for (std::size_t j = static_cast<std::size_t>(ankle) + 1; j < clip.joints.size(); ++j) {
      if (!is_below(clip, j, ankle)) continue;
      foot.below.push_back(static_cast<int>(j));
      lowest = std::min(lowest, rest[j].y());
    }
    // At rest the sole lies level with the lowest toe point: a file's rest
    // rotations are all zero, so this offset is the foot joint's own.
    const float depth = rest[static_cast<std::size_t>(ankle)].y() - lowest;
    // An ankle at 8 with its lowest toe at 1 gives (0, -7, 0), turned back into the file's axes
    // because the joint's rotation is applied there. With nothing below the ankle the heel is the
    // ankle itself.
    foot.heel = to_stream.unmap(QVector3D(0, -depth, 0));
    out.feet.push_back(std::move(foot));
  }
  return out;
}

QVector3D lowest_source_point(const SourceFeet& feet, const std::vector<QVector3D>& positions,
                              const std::vector<QQuaternion>& rotations,
                              const standin::AxisMap& to_stream) {
  // With no feet this start value comes back unchanged.
  QVector3D lowest(0, 1e30f, 0);
  const auto consider = [&](const QVector3D& file_point) {
    const QVector3D p = to_stream.map(file_point);
    if (p.y() < lowest.y()) lowest = p;
  };
  for (const SourceFeet::Foot& foot : feet.feet) {
    const auto a = static_cast<std::size_t>(foot.ankle);
    consider(positions[a] + rotations[a].rotatedVector(foot.heel));
    for (int j : foot.below) consider(positions[static_cast<std::size_t>(j)]);
  }
  return lowest;
}

double floor_height(const std::vector<QVector3D>& lowest, double frame_time) {
  constexpr double kStillSpeed = 10.0;  // cm/s across the floor
  constexpr double kRestBand = 3.0;     // cm above the lowest rests
  std::vector<double> rests;
  for (std::size_t f = 1; f < lowest.size(); ++f) {
    const QVector3D step = lowest[f] - lowest[f - 1];
    // At 60 frames a second the limit is about 0.17 cm a frame; vertical movement does not count.
    if (std::hypot(step.x(), step.z()) < kStillSpeed * frame_time) rests.push_back(lowest[f].y());
  }
  // A take that never stands still falls back on the heights of all its frames.
  if (rests.empty())
    for (const QVector3D& p : lowest) rests.push_back(p.y());
  if (rests.empty()) return 0.0;
  std::sort(rests.begin(), rests.end());
  // Skips the lowest tenth as outliers: of 50 rests, the five lowest.
  const double low = rests[rests.size() / 10];
  const auto band_end = std::upper_bound(rests.begin(), rests.end(), low + kRestBand);
  const auto band_begin = rests.begin() + static_cast<std::ptrdiff_t>(rests.size() / 10);
  // The median of the band. Rests 0, 1, 1, 2, 2, 3, 30, 30, 30, 30 give low 1, a band of 1 to 3
  // and a floor of 2. The band holds at least low itself, so there is an element to read.
  return *(band_begin + (band_end - band_begin) / 2);
}

// source_lowest needs an entry for every frame of stream_lowest. The stream's floor is y = 0: a
// file sole 5 above its floor and a stream sole at -2 give a lift of 7.
std::vector<double> hip_lifts(const std::vector<QVector3D>& stream_lowest,
                              const std::vector<QVector3D>& source_lowest, double frame_time) {
  const double floor = floor_height(source_lowest, frame_time);
  std::vector<double> lifts(stream_lowest.size());
  for (std::size_t f = 0; f < lifts.size(); ++f) {
    const double above = std::max(0.0, static_cast<double>(source_lowest[f].y()) - floor);
    lifts[f] = above - stream_lowest[f].y();
  }
  return lifts;
}

}  // namespace orvinta::sim
