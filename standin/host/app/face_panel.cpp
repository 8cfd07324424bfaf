#include "face_panel.h"

#include <algorithm>
#include <cstdlib>

#include "span_brush.h"

namespace orvinta::standin::app {
namespace {

constexpr int kRow = 18, kLabel = 175, kBar = 120, kNumber = 60, kPanelInset = 10;

// Where the panel's parts lie for `rows` bars in a widget of this size. A
// row's texts may stand a pixel or two taller than the row: what a text
// covers counts as its row's.
struct PanelGeometry {
  QRect box;
  int text_top, text_height;

  PanelGeometry(std::size_t rows, QSize widget, const QFontMetrics& metrics)
      : text_top((kRow - metrics.height()) / 2), text_height(metrics.height()) {
    const int height = kRow * (static_cast<int>(rows) + 1);
    box =
        QRect(kPanelInset, widget.height() - kPanelInset - height, kLabel + kBar + kNumber, height);
  }
  int row_top(std::size_t i) const { return box.top() + kRow * (static_cast<int>(i) + 1); }
  QRect row(std::size_t i) const { return part(i, box.left(), box.width()); }
  QRect bar(std::size_t i) const { return {box.left() + kLabel, row_top(i) + 4, kBar, kRow - 8}; }
  QRect number(std::size_t i) const { return part(i, box.left() + kLabel + kBar, kNumber); }

 private:
  QRect part(std::size_t i, int left, int width) const {
    const int top = std::min(row_top(i), row_top(i) + text_top);
    const int bottom = std::max(row_top(i) + kRow, row_top(i) + text_top + text_height);
    return {left, top, width, bottom - top};
  }
};

int bar_pixels(double weight) {
  return static_cast<int>(kBar * std::clamp(weight, 0.0, 1.0));
}
QString weight_text(double weight) {
  return QString::number(weight, 'f', 2);
}

QRect note_box(const QString& note, QSize widget, const QFontMetrics& metrics) {
  return {kPanelInset, widget.height() - kPanelInset - 28, metrics.horizontalAdvance(note) + 24,
          28};
}

}  // namespace

QRegion FacePanel::set_face(const std::vector<std::string>& names,
                            const std::vector<double>& weights, const std::string& note,
                            QSize widget, const QFontMetrics& metrics) {
  std::vector<logic::ExpressionBar> bars = logic::top_expressions(names, weights, kBars);
  const QString new_note = bars.empty() ? QString::fromStdString(note) : QString();
  QRegion changed;
  if (!shown_ || bars.size() != bars_.size() || new_note != note_) {
    changed = area(widget, metrics);
    bars_ = std::move(bars);
    note_ = new_note;
    changed += area(widget, metrics);
  } else {
    changed = changed_rows(bars, widget, metrics);
    bars_ = std::move(bars);
  }
  // A long name is cut before its bar instead of running into it.
  labels_.clear();
  for (const logic::ExpressionBar& bar : bars_)
    labels_.push_back(elided(bar.name, kLabel - 12, metrics));
  shown_ = true;
  return changed;
}

const QString& FacePanel::elided(const std::string& name, int width, const QFontMetrics& metrics) {
  // Names come from the avatars' expression lists; the bound only guards
  // against a stream of avatars with ever new names.
  constexpr std::size_t kKeptNames = 1024;
  if (!elided_metrics_ || *elided_metrics_ != metrics || elided_width_ != width ||
      elided_.size() >= kKeptNames) {
    elided_.clear();
    elided_metrics_ = metrics;
    elided_width_ = width;
  }
  auto at = elided_.find(name);
  if (at == elided_.end())
    at = elided_
             .emplace(name, metrics.elidedText(QString::fromStdString(name), Qt::ElideRight, width))
             .first;
  return at->second;
}

int FacePanel::advance(const QString& number, const QFontMetrics& metrics) const {
  // Weights read as a few hundred texts; a stream of wild ones starts afresh.
  constexpr int kKeptNumbers = 1024;
  if (!advance_metrics_ || *advance_metrics_ != metrics || advances_.size() >= kKeptNumbers) {
    advances_.clear();
    advance_metrics_ = metrics;
  }
  auto at = advances_.find(number);
  if (at == advances_.end()) at = advances_.insert(number, metrics.horizontalAdvance(number));
  return *at;
}

QRegion FacePanel::area(QSize widget, const QFontMetrics& metrics) const {
  if (!bars_.empty()) return PanelGeometry(bars_.size(), widget, metrics).box;
  return note_.isEmpty() ? QRegion() : QRegion(note_box(note_, widget, metrics));
}

// A row whose name changed is painted whole; otherwise only the strip by
// which its bar grew or shrank, and its number if that reads differently.
QRegion FacePanel::changed_rows(const std::vector<logic::ExpressionBar>& bars, QSize widget,
                                const QFontMetrics& metrics) const {
  const PanelGeometry panel(bars.size(), widget, metrics);
  QRegion changed;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    if (bars[i].name != bars_[i].name) {
      changed += panel.row(i);
      continue;
    }
    const int was = bar_pixels(bars_[i].weight), now = bar_pixels(bars[i].weight);
    if (was != now) {
      const QRect bar = panel.bar(i);
      changed +=
          QRect(bar.left() + std::min(was, now), bar.top(), std::abs(now - was), bar.height());
    }
    const QString old_text = weight_text(bars_[i].weight), new_text = weight_text(bars[i].weight);
    if (old_text != new_text) {
      // Texts are stamped 4 px into the number's part, 2 px wider than they advance.
      const int width = 6 + std::max(advance(old_text, metrics), advance(new_text, metrics));
      const QRect number = panel.number(i);
      changed += QRect(number.topLeft(), QSize(std::min(width, number.width()), number.height()));
    }
  }
  return changed;
}

void FacePanel::draw(QPainter& painter, TextCache& texts, QSize widget) const {
  if (bars_.empty()) {
    if (note_.isEmpty()) return;
    const QRect box = note_box(note_, widget, painter.fontMetrics());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 120));
    painter.drawRoundedRect(box, 6, 6);
    painter.setPen(QColor(220, 200, 150));
    painter.drawText(box, Qt::AlignCenter, note_);
    return;
  }
  const PanelGeometry panel(bars_.size(), widget, painter.fontMetrics());
  // Nothing spills out, so that a repaint of the changed parts matches a whole one.
  painter.save();
  painter.setClipRect(panel.box, Qt::IntersectClip);
  painter.fillRect(panel.box, span_brush(qRgba(0, 0, 0, 120)));
  // Rendered texts are kept: names and two-decimal weights repeat frame after frame.
  const QColor text_color(220, 220, 220);
  texts.draw(painter, QPoint(panel.box.left() + 8, panel.box.top() + panel.text_top), "Face",
             text_color);
  for (std::size_t i = 0; i < bars_.size(); ++i) {
    const int y = panel.row_top(i) + panel.text_top;
    texts.draw(painter, QPoint(panel.box.left() + 8, y), labels_[i], text_color);
    const QRect bar = panel.bar(i);
    painter.fillRect(bar, span_brush(qRgb(60, 60, 70)));
    painter.fillRect(QRect(bar.topLeft(), QSize(bar_pixels(bars_[i].weight), bar.height())),
                     span_brush(qRgb(120, 220, 140)));
    texts.draw(painter, QPoint(bar.right() + 5, y), weight_text(bars_[i].weight), text_color);
  }
  painter.restore();
}

}  // namespace orvinta::standin::app
