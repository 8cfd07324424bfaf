/*
 * Turns a 3D pose into clipped 2D shapes and paints them. picture_body() projects joints, bones,
 * end sites, face and shadows, cuts them to the drawing bounds and marks each kept shape in a tile
 * mask, whose region becomes the picture's covered area. draw_body() later paints from that
 * picture alone, without the camera or the pose. A shape added to one must be added to the other
 * and marked, or its pixels are missing from the covered region.
 */
#include "body_picture.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <map>

#include "screen_clip.h"
#include "span_brush.h"
#include "tile_mask.h"
#include "viewport.h"

namespace orvinta::standin::app {
namespace {

constexpr int kBoneWidth = 3;
constexpr int kDotSize = 7;
// 7 / 2 + 2 is 5 in whole numbers; a dot reaches 3.5 px from its joint, which leaves 1.5 px spare.
constexpr int kCoverMargin = kDotSize / 2 + 2;  // px around a bone: caps, dots, antialiased edges

QColor bone_color(const std::string& name) {
  if (name.find("left") != std::string::npos) return {90, 160, 255};
  if (name.find("right") != std::string::npos) return {255, 120, 90};
  return {235, 235, 235};
}

QImage joint_dot() {
  QImage dot(kDotSize, kDotSize, QImage::Format_ARGB32_Premultiplied);
  dot.fill(Qt::transparent);
  QPainter painter(&dot);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 220, 120));
  // The circle ends at 3.5 + 2.6 = 6.1 of 7 px, so its soft edge is not cut off by the image.
  painter.drawEllipse(QPointF(3.5, 3.5), 2.6, 2.6);
  return dot;
}

QRect around(const QRectF& area) {
  return area.toAlignedRect().adjusted(-kCoverMargin, -kCoverMargin, kCoverMargin, kCoverMargin);
}

// The tiles along a line, not the whole box it spans: a long slanted bone
// crosses far fewer tiles than its box holds.
void mark_line(TileMask& mask, const QPointF& from, const QPointF& to) {
  constexpr double kStep = TileMask::kTile / 2.0;
  const QPointF along = to - from;
  // Rounding up keeps samples at most half a tile apart. A line of zero length gives 0 steps: the
  // loop still marks its one point, and the conditional there avoids 0 / 0.
  const int steps = static_cast<int>(std::ceil(std::hypot(along.x(), along.y()) / kStep));
  for (int i = 0; i <= steps; ++i)
    mask.mark(around(QRectF(from + along * (steps ? double(i) / steps : 0.0), QSizeF(0, 0))));
}

// The face sits on the head's front, the nose points the way it faces; both
// scale with the head (its joint to its top), 20 cm where no top is known.
FaceMarker face_marker(const ViewportPose& pose, const logic::Projector& project,
                       const QRectF& bounds) {
  FaceMarker marker;
  const int head = pose.head;
  const QVector3D front = pose.facing.head_front.normalized(),
                  up = pose.facing.head_up.normalized();
  if (head < 0 || static_cast<std::size_t>(head) >= pose.joints.size() || front.isNull())
    return marker;
  const QVector3D joint = pose.joints[static_cast<std::size_t>(head)];
  QVector3D top = joint + 20 * up;
  for (const logic::EndSitePoint& tip : pose.end_sites)
    if (tip.bone == head) top = tip.position;
  const float length = (top - joint).length();
  // For a 20 cm head the ring's centre lies 9 cm in front of the midpoint between joint and top,
  // the ring's radius is 8 cm and the nose is 18 cm long.
  const QVector3D centre = (joint + top) / 2 + 0.45f * length * front;
  const QVector3D side = QVector3D::crossProduct(up, front).normalized();
  constexpr int kRingPoints = 12;
  for (int i = 0; i < kRingPoints; ++i) {
    const float a = 2.0f * 3.14159265f * static_cast<float>(i) / kRingPoints;
    const auto p = project(centre + 0.4f * length * (std::cos(a) * side + std::sin(a) * up));
    // One point without a projection drops the whole marker; returning the half-filled ring would
    // get it drawn.
    if (!p) return {};
    marker.ring << *p;
  }
  const auto from = project(centre), to = project(centre + 0.9f * length * front);
  if (!from || !to) return {};
  const auto nose = logic::clipped_line({*from, *to}, bounds);
  marker.ring = logic::clipped_polygon(marker.ring, bounds);
  // Ring and nose are kept together or not at all, because users of the marker test only the ring
  // before reading the nose.
  if (!nose || marker.ring.isEmpty()) return {};
  marker.nose = *nose;
  return marker;
}

}  // namespace

BodyPicture picture_body(const ViewportPose& pose, const logic::Projector& project, QSize widget) {
  BodyPicture body;
  const auto& parents = pose.skeleton.parents;
  // Parent indexes are used on the projected joints below, so both lists must have the same
  // length; otherwise the picture stays empty.
  if (pose.joints.size() != parents.size()) return body;
  TileMask covered(widget);
  // Every shape is cut to what a paint can reach before it is drawn or marked.
  const QRectF bounds = logic::drawing_bounds(widget);
  // Kept apart from body.joints, which loses points outside the bounds: a bone with an end out
  // there still needs that end's true position to be clipped along the right line.
  std::vector<std::optional<QPointF>> projected;
  for (const QVector3D& joint : pose.joints) projected.push_back(project(joint));
  for (const auto& point : projected)
    body.joints.push_back(point && bounds.contains(*point) ? point : std::nullopt);
  std::map<QRgb, QVector<QLineF>> bones;
  // Reads projected[from] unchecked, so both callers first make sure that it holds a point.
  const auto add_bone = [&](int from, const QPointF& to) {
    const auto seen = logic::clipped_line({*projected[from], to}, bounds);
    if (!seen) return;
    // The colour follows the joint the line starts from: a line from "spine" to "left_arm" is
    // drawn in the neutral colour.
    bones[bone_color(pose.skeleton.names[from]).rgb()].append(*seen);
    mark_line(covered, seen->p1(), seen->p2());
  };
  for (std::size_t j = 0; j < pose.joints.size(); ++j) {
    if (body.joints[j]) covered.mark(around(QRectF(*body.joints[j], QSizeF(0, 0))));
    if (projected[j] && parents[j] >= 0 && projected[parents[j]])
      add_bone(parents[j], *projected[j]);
  }
  for (const logic::EndSitePoint& tip : pose.end_sites) {
    const auto at = project(tip.position);
    if (tip.bone < 0 || static_cast<std::size_t>(tip.bone) >= projected.size() || !at ||
        !projected[tip.bone])
      continue;
    add_bone(tip.bone, *at);
  }
  body.bones.assign(bones.begin(), bones.end());
  body.face = face_marker(pose, project, bounds);
  if (!body.face.ring.isEmpty()) {
    covered.mark(around(body.face.ring.boundingRect()));
    mark_line(covered, body.face.nose.p1(), body.face.nose.p2());
  }
  for (ContactShadow& shadow : contact_shadows(project, pose)) {
    shadow.outline = logic::clipped_polygon(shadow.outline, bounds);
    if (shadow.outline.isEmpty()) continue;
    covered.mark(around(shadow.outline.boundingRect()));
    body.shadows.push_back(std::move(shadow));
  }
  body.covered = covered.region();
  return body;
}

// Later shapes lie over earlier ones: shadows, bones, face, then joint dots. Antialiasing is
// switched on just for shadows and face and is off on return; the painter's pen and brush stay
// changed.
void draw_body(QPainter& painter, const BodyPicture& body) {
  painter.setRenderHint(QPainter::Antialiasing);
  draw_contact_shadows(painter, body.shadows);
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const auto& [color, lines] : body.bones) {
    painter.setPen(QPen(span_brush(color), kBoneWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawLines(lines);
  }
  if (!body.face.ring.isEmpty()) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(span_brush(qRgb(120, 230, 160)), 2));
    painter.setBrush(span_brush(qRgba(120, 230, 160, 60)));
    painter.drawPolygon(body.face.ring);
    painter.setPen(QPen(span_brush(qRgb(150, 255, 180)), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(body.face.nose);
    painter.setRenderHint(QPainter::Antialiasing, false);
  }
  // A joint is a stamp of one small round image: far cheaper than an ellipse each.
  static const QImage dot = joint_dot();
  // Half of 7 px is 3.5, the middle of the circle in the image, so a joint at (100, 50) puts the
  // stamp's corner at (96.5, 46.5).
  const QPointF centre(dot.width() / 2.0, dot.height() / 2.0);
  for (const auto& point : body.joints)
    if (point) painter.drawImage(*point - centre, dot);
}

}  // namespace orvinta::standin::app
