// The body as the viewport's camera sees it: joints, bones grouped by colour
// and the feet's contact shadows in widget pixels, and the pixels they cover,
// so that a new pose repaints only where the body was and is.
#pragma once

#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QRegion>
#include <QRgb>
#include <QVector>
#include <optional>
#include <utility>
#include <vector>

#include "orbit_camera.h"
#include "viewport_scene.h"

namespace orvinta::standin::app {

struct ViewportPose;

// Where the head faces: a ring on the face and a nose out of it.
struct FaceMarker {
  QPolygonF ring;  // empty when the head or its facing is unknown
  QLineF nose;
};

struct BodyPicture {
  std::vector<std::optional<QPointF>> joints;  // null behind the camera or far off the widget
  std::vector<std::pair<QRgb, QVector<QLineF>>> bones;  // one pen per colour
  std::vector<ContactShadow> shadows;
  FaceMarker face;
  QRegion covered;  // with room for line caps, joint dots and shadow edges
};

BodyPicture picture_body(const ViewportPose& pose, const logic::Projector& project, QSize widget);
void draw_body(QPainter& painter, const BodyPicture& body);

}  // namespace orvinta::standin::app
