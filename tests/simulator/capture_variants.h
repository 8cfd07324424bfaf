// Troublesome files made at test time from Debian's CMU captures
// (assimp-testmodels): the same capture with one fault each.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "coordinate_basis.h"
#include "simulator/bvh_clip.h"

namespace orvinta::sim::testing {

inline constexpr const char* kCmuModels = "/usr/share/assimp/models/BVH/";

// The capture's text, or empty when assimp-testmodels is not installed.
std::string cmu_capture(const char* file);

// Motion row `row` (0 for the first frame) changed by `edit`, which gets the
// row's text without its line end.
template <class Edit>
std::string with_motion_row(std::string text, std::size_t row, Edit edit) {
  std::size_t at = text.find("Frame Time:");
  at = text.find('\n', at) + 1;
  for (std::size_t r = 0; r < row; ++r) at = text.find('\n', at) + 1;
  std::size_t end = text.find('\n', at);
  if (end != std::string::npos && end > at && text[end - 1] == '\r') --end;
  std::string line = text.substr(at, end - at);
  edit(line);
  return text.replace(at, end - at, line);
}

// The 1-based line number of motion row `row` in `text`.
std::size_t motion_row_line(const std::string& text, std::size_t row);

// The clip as BVH text again.
std::string bvh_text(const BvhClip& clip);

// The whole capture turned by `rotation` (a signed axis permutation with
// determinant +1): offsets, position channels and rotation axes alike, so that
// it is the same performance in a file with other axes.
BvhClip turned_clip(const BvhClip& clip, const standin::AxisMap& rotation);

// The clip without the named joints and everything below them, their
// channels taken out of every motion row.
BvhClip without_joints(const BvhClip& clip, const std::vector<std::string>& names);

// The clip with the named joints' channels held at 0 in every frame.
BvhClip with_still_joints(const BvhClip& clip, const std::vector<std::string>& names);

// Writes `text` into `dir` under `name`; the path.
QString write_file(const QTemporaryDir& dir, const QString& name, const std::string& text);

}  // namespace orvinta::sim::testing
