// Brushes of one colour that the raster engine fills quickly. It fills each
// span of a solid colour with its own call, which on some processors costs as
// much as a hundred pixels; a span of a texture brush is copied from the
// texture's row instead. A row of one colour paints exactly the pixels the
// solid colour would, several times faster for shapes of many short spans:
// bones crossing many scanlines, tall narrow fills.
#pragma once

#include <QBrush>
#include <QRgb>

namespace orvinta::standin::app {

// Kept for the program's life, one per colour asked for.
const QBrush& span_brush(QRgb color);

}  // namespace orvinta::standin::app
