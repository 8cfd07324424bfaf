#include "span_brush.h"

#include <QColor>
#include <QImage>
#include <map>

namespace orvinta::standin::app {

const QBrush& span_brush(QRgb color) {
  static std::map<QRgb, QBrush> brushes;
  auto it = brushes.find(color);
  if (it == brushes.end()) {
    // Wide enough that most spans copy from one stretch of the row.
    QImage row(256, 1, QImage::Format_ARGB32_Premultiplied);
    row.fill(QColor::fromRgba(color));
    it = brushes.emplace(color, QBrush(row)).first;
  }
  return it->second;
}

}  // namespace orvinta::standin::app
