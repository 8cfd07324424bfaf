// A one-line label that ends its text in an ellipsis when the text does not
// fit, instead of cutting it off mid-letter. The whole text stays its text
// (and its size hint), so layouts and readers see what it says.
#pragma once

#include <QLabel>
#include <QRect>
#include <QString>

class QPaintEvent;

namespace orvinta::standin::app {

class ElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // What the label shows at its width now.
  QString shown_text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect text_area() const;
};

}  // namespace orvinta::standin::app
