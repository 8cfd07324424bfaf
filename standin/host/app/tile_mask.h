// Widget pixels as a grid of square tiles, marked where something is drawn:
// however many small areas go in, the region that comes out has one
// rectangle per run of tiles in a row, which Qt unites and clips cheaply.
#pragma once

#include <QRect>
#include <QRegion>
#include <QSize>
#include <cstdint>
#include <vector>

namespace orvinta::standin::app {

class TileMask {
 public:
  static constexpr int kTile = 16;  // px

  explicit TileMask(QSize widget = {});
  // Marks every tile that `area` touches; what lies outside the widget is left out.
  void mark(const QRect& area);
  QRegion region() const;

 private:
  int columns_ = 0, rows_ = 0;
  std::vector<std::uint8_t> marked_;  // row by row
};

}  // namespace orvinta::standin::app
