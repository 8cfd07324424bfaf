// What the viewport draws around the skeleton: the floor over the area the
// performer used, the feet's contact shadows, the axis marker and the REC
// badge. Plain functions over the camera and the pose.
#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPair>
#include <QPolygonF>
#include <QRect>
#include <QString>
#include <QVector3D>
#include <vector>

#include "orbit_camera.h"

namespace orvinta::standin::app {

struct ViewportPose;

// The floor's extent: at least the default square, grown to hold every place
// the hips have been (plus a margin), in whole grid steps.
struct FloorArea {
  static constexpr float kStep = 25, kDefaultHalf = 200, kMargin = 150;  // cm
  // Drawn at most this far from the camera's target each way: beyond, grid
  // lines are thinner than a pixel, and a floor a far frame grew stays cheap.
  static constexpr float kDrawnHalf = 5000;  // cm
  float min_x = -kDefaultHalf, max_x = kDefaultHalf;
  float min_z = -kDefaultHalf, max_z = kDefaultHalf;

  void include(const QVector3D& hips);
  // The part within kDrawnHalf of `centre`, in whole grid steps.
  FloorArea around(const QVector3D& centre) const;
  bool operator==(const FloorArea&) const = default;
};

struct RecordBadge {
  double elapsed_s = 0;
  QString take_name;
};

// Texts rendered once into small images and stamped many times: one blend
// per text instead of one per glyph. Forgets everything when full.
class TextCache {
 public:
  // Drawn with its top-left corner at `top_left`, in `color` and the painter's font.
  void draw(QPainter& painter, QPoint top_left, const QString& text, QColor color);

 private:
  static constexpr int kMaxTexts = 1024;
  QHash<QPair<QString, QRgb>, QImage> texts_;
  QFont font_;
  qreal pixel_ratio_ = 1;
};

// The sky's gradient as solid bands, which fill much faster than a gradient.
void draw_sky(QPainter& painter, const QRect& rect);
// The part of `area` around `centre` (the camera's target): a fill and its grid lines.
void draw_floor(QPainter& painter, const logic::Projector& project, const FloorArea& area,
                const QVector3D& centre);

// A darkening of the floor under a foot or toe near it.
struct ContactShadow {
  QPolygonF outline;  // widget pixels
  int alpha;          // 0..255
};
std::vector<ContactShadow> contact_shadows(const logic::Projector& project,
                                           const ViewportPose& pose);
void draw_contact_shadows(QPainter& painter, const std::vector<ContactShadow>& shadows);
// Small x/y/z arrows turned as the camera sees the view frame, in `box`.
void draw_axis_marker(QPainter& painter, const logic::OrbitCamera& camera, const QRect& box);
// A red dot, "REC", the elapsed time and the take's name, right-aligned at `top_right`.
void draw_record_badge(QPainter& painter, QPoint top_right, const RecordBadge& badge);

// "m:ss.s" for the badge and the status bar.
QString elapsed_text(double seconds);

}  // namespace orvinta::standin::app
