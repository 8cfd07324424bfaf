#include "elided_label.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

namespace orvinta::standin::app {

QRect ElidedLabel::text_area() const {
  QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  // As QLabel indents a framed label's text: half an 'x' from the frame.
  const int inset = QLabel::indent() >= 0 ? QLabel::indent()
                    : frameWidth() > 0    ? fontMetrics().horizontalAdvance('x') / 2
                                          : 0;
  if (alignment() & Qt::AlignLeft) area.setLeft(area.left() + inset);
  if (alignment() & Qt::AlignRight) area.setRight(area.right() - inset);
  return area;
}

QString ElidedLabel::shown_text() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, text_area().width());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  style()->drawItemText(&painter, text_area(),
                        QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                        isEnabled(), shown_text(), foregroundRole());
}

}  // namespace orvinta::standin::app
