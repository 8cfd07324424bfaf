// The viewport's face panel, bottom left: the most active expressions as
// labelled bars, or a note why the face shows none. It knows which of its
// parts a new set of weights changes, so that only those are painted again.
#pragma once

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QRegion>
#include <QSize>
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "top_expressions.h"
#include "viewport_scene.h"

namespace orvinta::standin::app {

class FacePanel {
 public:
  static constexpr std::size_t kBars = 8;

  // Takes the face as it is now; returns the widget pixels that no longer
  // show it (everything the panel covered or covers, on the first call).
  QRegion set_face(const std::vector<std::string>& names, const std::vector<double>& weights,
                   const std::string& note, QSize widget, const QFontMetrics& metrics);
  void draw(QPainter& painter, TextCache& texts, QSize widget) const;

 private:
  QRegion area(QSize widget, const QFontMetrics& metrics) const;
  QRegion changed_rows(const std::vector<logic::ExpressionBar>& bars, QSize widget,
                       const QFontMetrics& metrics) const;
  const QString& elided(const std::string& name, int width, const QFontMetrics& metrics);
  // Measuring shapes the text: each number is measured once for the font.
  int advance(const QString& number, const QFontMetrics& metrics) const;

  std::vector<logic::ExpressionBar> bars_;
  std::vector<QString> labels_;  // the names as shown
  // Eliding measures the text glyph by glyph: each name is cut once, for as
  // long as the width and the font stay the same.
  std::map<std::string, QString, std::less<>> elided_;
  std::optional<QFontMetrics> elided_metrics_;
  int elided_width_ = 0;
  mutable QHash<QString, int> advances_;
  mutable std::optional<QFontMetrics> advance_metrics_;
  QString note_;
  bool shown_ = false;
};

}  // namespace orvinta::standin::app
