/*
 * Sets a flag for each 16 px tile that a rectangle touches and later joins neighbouring flags of a
 * row into one rectangle; flags are never cleared, so a new region needs a new mask.
 */
#include "tile_mask.h"

#include <algorithm>

namespace orvinta::standin::app {

// Rounds up so that a part tile at the edge counts: 100 px give (100 + 15) / 16 = 7 columns, and a
// negative size gives none.
TileMask::TileMask(QSize widget)
    : columns_((std::max(widget.width(), 0) + kTile - 1) / kTile),
      rows_((std::max(widget.height(), 0) + kTile - 1) / kTile),
      marked_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), 0) {}

void TileMask::mark(const QRect& area) {
  const QRect inside = area.intersected(QRect(0, 0, columns_ * kTile, rows_ * kTile));
  if (inside.isEmpty()) return;
  // QRect's right and bottom are inclusive: x 10 with width 10 ends at 19, so columns 0 and 1 are
  // set.
  for (int row = inside.top() / kTile; row <= inside.bottom() / kTile; ++row)
    std::fill_n(marked_.begin() + row * columns_ + inside.left() / kTile,
                inside.right() / kTile - inside.left() / kTile + 1, 1);
}

QRegion TileMask::region() const {
  // Rows of tiles are bands of one height, their runs sorted and apart:
  // the banded form QRegion takes as it is.
  std::vector<QRect> runs;
  for (int row = 0; row < rows_; ++row) {
    const std::uint8_t* tiles = &marked_[static_cast<std::size_t>(row * columns_)];
    for (int column = 0; column < columns_;) {
      if (!tiles[column]) {
        ++column;
        continue;
      }
      const int first = column;
      while (column < columns_ && tiles[column]) ++column;
      runs.emplace_back(first * kTile, row * kTile, (column - first) * kTile, kTile);
    }
  }
  QRegion region;
  region.setRects(runs.data(), static_cast<int>(runs.size()));
  return region;
}

}  // namespace orvinta::standin::app
