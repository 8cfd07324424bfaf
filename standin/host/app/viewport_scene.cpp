/*
 * Paints the parts of the viewport around the body: sky, floor grid, axis marker, foot shadows,
 * cached texts and the recording badge. The floor's extent grows with the hips' path in whole grid
 * steps, and draw_floor shows only the part near the camera's target. Shadows take two steps:
 * contact_shadows projects the outlines and picks their darkness, and draw_contact_shadows later
 * paints them without needing the camera. Sky and floor use span_brush for their colours, as do
 * the shadows. The sky covers its whole rectangle, so it has to be painted before the floor and
 * marker.
 */
#include "viewport_scene.h"

#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>

#include "screen_clip.h"
#include "span_brush.h"
#include "viewport.h"

namespace orvinta::standin::app {
namespace {

constexpr float kShadowRadius = 9;       // cm, of a foot on the floor
constexpr float kShadowFadeHeight = 40;  // cm above the floor where it is gone
constexpr int kShadowSegments = 12;

// Rounds towards minus infinity, not towards zero, so that an area's lower bound never moves
// inwards: with a 25 cm step, -30 becomes -50, while snapped_up gives -25.
float snapped_down(float v) {
  return std::floor(v / FloorArea::kStep) * FloorArea::kStep;
}
float snapped_up(float v) {
  return std::ceil(v / FloorArea::kStep) * FloorArea::kStep;
}

// Grid lines are counted in whole steps: a float coordinate stepped by 25 cm
// stops moving once it is large enough.
long grid_step(float v) {
  // Rounds to the nearest step because the bounds are already snapped; truncating would lose a
  // line if a quotient came out just under a whole number.
  return std::lround(v / FloorArea::kStep);
}

// Matches lowercase text anywhere in the name: "left_foot" counts, "LeftFoot" does not.
bool touches_floor(const std::string& bone) {
  return bone.find("foot") != std::string::npos || bone.find("toe") != std::string::npos;
}

// The floor circle under `joint`, as the camera sees it.
QPolygonF floor_disc(const logic::Projector& project, const QVector3D& joint, float radius) {
  QPolygonF disc;
  for (int i = 0; i < kShadowSegments; ++i) {
    const float a = 2.0f * 3.14159265f * static_cast<float>(i) / kShadowSegments;
    // Height is set to 0 whatever the joint's own height, which puts the disc on the floor. The
    // twelve points lie 30 degrees apart.
    const auto p = project({joint.x() + radius * std::cos(a), 0, joint.z() + radius * std::sin(a)});
    // One point that cannot be projected drops the whole disc, since the remaining points would
    // outline a wrong shape. The caller skips an empty polygon.
    if (!p) return {};
    disc << *p;
  }
  return disc;
}

// `text` on a transparent image just its size, its top-left at the origin.
QImage rendered_text(const QString& text, const QFont& font, QColor color, qreal ratio) {
  const QFontMetrics metrics(font);
  // The image is sized in device pixels, then given the ratio so that painting uses logical units:
  // 100 by 20 at ratio 2 makes 200 by 40 pixels.
  QImage image(QSize(metrics.horizontalAdvance(text) + 2, metrics.height()) * ratio,
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(color);
  // drawText places the baseline at this point, so the ascent brings the top of the text to the
  // image's top edge.
  painter.drawText(QPoint(0, metrics.ascent()), text);
  painter.end();
  return image;
}

}  // namespace

void TextCache::draw(QPainter& painter, QPoint top_left, const QString& text, QColor color) {
  const qreal ratio = painter.device()->devicePixelRatioF();
  // The key holds only text and colour, so images made for another font or pixel ratio would be
  // found and drawn wrongly if they were kept.
  if (painter.font() != font_ || ratio != pixel_ratio_) {
    texts_.clear();
    font_ = painter.font();
    pixel_ratio_ = ratio;
  }
  const auto key = qMakePair(text, color.rgba());
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    // A full cache is emptied as a whole, which bounds its size when texts keep changing. The
    // insert below replaces the iterator that clearing invalidates.
    if (texts_.size() >= kMaxTexts) texts_.clear();
    it = texts_.insert(key, rendered_text(text, font_, color, ratio));
  }
  painter.drawImage(top_left, *it);
}

void draw_sky(QPainter& painter, const QRect& rect) {
  constexpr int kBands = 32;
  const QColor top(48, 52, 62), bottom(22, 24, 30);
  for (int i = 0; i < kBands; ++i) {
    const double f = static_cast<double>(i) / (kBands - 1);
    const QColor c(static_cast<int>(top.red() + (bottom.red() - top.red()) * f),
                   static_cast<int>(top.green() + (bottom.green() - top.green()) * f),
                   static_cast<int>(top.blue() + (bottom.blue() - top.blue()) * f));
    // Both edges come from the same formula, so bands meet without gaps despite integer rounding:
    // at height 360, band 3 runs from 33 to 45 and band 4 starts at 45.
    const int y0 = rect.top() + rect.height() * i / kBands;
    const int y1 = rect.top() + rect.height() * (i + 1) / kBands;
    painter.fillRect(QRect(rect.left(), y0, rect.width(), y1 - y0), span_brush(c.rgb()));
  }
}

void FloorArea::include(const QVector3D& hips) {
  // Bounds only ever move outwards. As they move in whole steps, small hip movements usually leave
  // the area equal, and the viewport's still layer need not be redrawn for the floor.
  min_x = std::min(min_x, snapped_down(hips.x() - kMargin));
  max_x = std::max(max_x, snapped_up(hips.x() + kMargin));
  min_z = std::min(min_z, snapped_down(hips.z() - kMargin));
  max_z = std::max(max_z, snapped_up(hips.z() + kMargin));
}

FloorArea FloorArea::around(const QVector3D& centre) const {
  FloorArea part;
  // Intersects the walked area with a square around the centre, which limits the number of grid
  // lines however far the performer has walked.
  part.min_x = std::max(min_x, snapped_down(centre.x() - kDrawnHalf));
  part.max_x = std::min(max_x, snapped_up(centre.x() + kDrawnHalf));
  part.min_z = std::max(min_z, snapped_down(centre.z() - kDrawnHalf));
  part.max_z = std::min(max_z, snapped_up(centre.z() + kDrawnHalf));
  return part;
}

void draw_floor(QPainter& painter, const logic::Projector& project, const FloorArea& whole,
                const QVector3D& centre) {
  const FloorArea area = whole.around(centre);
  // A centre far outside the walked area leaves a lower bound above its upper one. The negated
  // form also returns if a bound is NaN.
  if (!(area.min_x <= area.max_x && area.min_z <= area.max_z)) return;
  const QRectF bounds = logic::drawing_bounds(project.viewport());
  const std::array<QVector3D, 4> corners = {{{area.min_x, 0, area.min_z},
                                             {area.max_x, 0, area.min_z},
                                             {area.max_x, 0, area.max_z},
                                             {area.min_x, 0, area.max_z}}};
  QPolygonF floor;
  for (const QVector3D& c : corners)
    if (const auto p = project(c)) floor << *p;
  // A floor this size fills much faster without antialiasing, and the grid
  // lines over its edges hide the steps.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  // With a corner behind the camera the fill is left out, the grid still drawn.
  if (floor.size() == 4)
    floor = logic::clipped_polygon(floor, bounds);
  else
    floor.clear();
  if (!floor.isEmpty()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(span_brush(qRgb(52, 56, 64)));
    painter.drawPolygon(floor);
  }
  const auto line = [&](const QVector3D& a, const QVector3D& b, bool axis) {
    const auto pa = project(a), pb = project(b);
    // A line with either end unprojectable is left out whole, not shortened.
    if (!pa || !pb) return;
    const auto seen = logic::clipped_line({*pa, *pb}, bounds);
    if (!seen) return;
    painter.setPen(QPen(span_brush(axis ? qRgb(120, 120, 132) : qRgb(74, 78, 88)), axis ? 2 : 1));
    painter.drawLine(*seen);
  };
  // Bounds of -50 and 75 with a 25 cm step give indices -2 to 3, so six lines. Index 0 is the line
  // through the origin, drawn as the axis.
  for (long i = grid_step(area.min_x), last = grid_step(area.max_x); i <= last; ++i) {
    const float x = static_cast<float>(i) * FloorArea::kStep;
    line({x, 0, area.min_z}, {x, 0, area.max_z}, i == 0);
  }
  for (long i = grid_step(area.min_z), last = grid_step(area.max_z); i <= last; ++i) {
    const float z = static_cast<float>(i) * FloorArea::kStep;
    line({area.min_x, 0, z}, {area.max_x, 0, z}, i == 0);
  }
  // Also brings back the caller's antialiasing, which was switched off for the fill.
  painter.restore();
}

std::vector<ContactShadow> contact_shadows(const logic::Projector& project,
                                           const ViewportPose& pose) {
  std::vector<ContactShadow> shadows;
  // Joints and bone names are paired by index, so differing counts give no shadows at all.
  if (pose.joints.size() != pose.skeleton.size()) return shadows;
  for (std::size_t j = 0; j < pose.joints.size(); ++j) {
    if (!touches_floor(pose.skeleton.names[j])) continue;
    const QVector3D& joint = pose.joints[j];
    // Darkest where the foot meets the floor, gone a little above it.
    const float closeness = 1.0f - std::clamp(joint.y() / kShadowFadeHeight, 0.0f, 1.0f);
    if (closeness <= 0) continue;
    // The shadow spreads and fades as the foot rises. At 10 cm closeness is 0.75, giving a radius
    // of 10.125 cm and alpha 112; on or below the floor it is 9 cm and 150.
    QPolygonF disc = floor_disc(project, joint, kShadowRadius * (1.5f - 0.5f * closeness));
    if (!disc.isEmpty()) shadows.push_back({std::move(disc), static_cast<int>(150 * closeness)});
  }
  return shadows;
}

void draw_contact_shadows(QPainter& painter, const std::vector<ContactShadow>& shadows) {
  painter.setPen(Qt::NoPen);
  for (const ContactShadow& shadow : shadows) {
    // span_brush keeps a brush per colour for good; whole alphas from 0 to 150 hold the shadows to
    // 151 of them.
    painter.setBrush(span_brush(qRgba(0, 0, 0, shadow.alpha)));
    painter.drawPolygon(shadow.outline);
  }
}

void draw_axis_marker(QPainter& painter, const logic::OrbitCamera& camera, const QRect& box) {
  logic::OrbitCamera turned = camera;  // same orientation, looking at the origin
  turned.target = {0, 0, 0};
  // A fixed distance and target keep the marker's size and place unaffected by zooming or
  // following; only the view's direction shows.
  turned.distance = 5;
  struct Axis {
    QVector3D direction;
    QColor color;
    const char* label;
  };
  const Axis axes[] = {{{1, 0, 0}, {230, 80, 80}, "x"},
                       {{0, 1, 0}, {110, 210, 110}, "y"},
                       {{0, 0, 1}, {90, 150, 250}, "z"}};
  const auto origin = turned.project({0, 0, 0}, box.size());
  if (!origin) return;
  const QPointF offset = box.topLeft();
  painter.save();
  for (const Axis& axis : axes) {
    const auto tip = turned.project(axis.direction * 1.2f, box.size());
    if (!tip) continue;
    painter.setPen(QPen(axis.color, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(*origin + offset, *tip + offset);
    painter.drawText(*tip + offset + QPointF(3, 4), axis.label);
  }
  painter.restore();
}

QString elapsed_text(double seconds) {
  const double s = std::max(seconds, 0.0);
  const int minutes = static_cast<int>(s / 60);
  // Seconds are padded to four characters, so 65.5 gives "1:05.5".
  return QString("%1:%2").arg(minutes).arg(s - minutes * 60.0, 4, 'f', 1, '0');
}

void draw_record_badge(QPainter& painter, QPoint top_right, const RecordBadge& badge) {
  const QString text = "REC  " + elapsed_text(badge.elapsed_s) +
                       (badge.take_name.isEmpty() ? "" : "   " + badge.take_name);
  QFont font = painter.font();
  font.setBold(true);
  painter.save();
  painter.setFont(font);
  // Measured after the bold font is set, as bold text is wider. The extra 44 covers 30 for the
  // dot, 10 at the right and 4 spare.
  const int width = painter.fontMetrics().horizontalAdvance(text) + 44, height = 28;
  // The right edge stays put and longer text grows leftwards. The viewport repaints only the top
  // 44 pixels of its right half for a badge change, so the box must stay within that strip; placed
  // at 8, it ends at 36.
  const QRect box(top_right.x() - width, top_right.y(), width, height);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 150));
  painter.drawRoundedRect(box, 6, 6);
  painter.setBrush(QColor(230, 30, 30));
  painter.drawEllipse(QPointF(box.left() + 16, box.center().y() + 0.5), 7, 7);
  painter.setPen(QColor(255, 235, 235));
  painter.drawText(box.adjusted(30, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
  painter.restore();
}

}  // namespace orvinta::standin::app
