// The live viewport: the body device's skeleton posed from its frames on a
// floor grid, and the face's most active expressions as labelled bars.
#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "body_picture.h"
#include "device_models.h"
#include "face_panel.h"
#include "forward_kinematics.h"
#include "orbit_camera.h"
#include "viewport_scene.h"

namespace orvinta::standin::app {

// What one repaint shows; copied out of the devices so idle holds it.
struct ViewportPose {
  logic::Skeleton skeleton;
  std::vector<QVector3D> joints;               // view frame, cm; empty when nothing to pose
  std::vector<logic::EndSitePoint> end_sites;  // toes, the head's top, fingertips
  logic::Facing facing;                        // where the hips and the head face
  int head = -1;                               // the head's joint, for its face marker
  std::vector<std::string> expression_names;
  std::vector<double> weights;
  std::string avatar;
  std::string face_note;  // why the face shows no weights, if it does not
};

// How long the viewport's paints took, for the host's measurements.
struct PaintStats {
  std::size_t paints = 0;
  double total_ms = 0, max_ms = 0;
};

class Viewport : public QWidget {
 public:
  explicit Viewport(QWidget* parent);
  void set_pose(ViewportPose pose);
  const ViewportPose& pose() const { return pose_; }
  void set_caption(const QString& caption);
  // A line under the caption that stays until replaced (where the last take went).
  void set_notice(const QString& notice);
  const QString& caption() const { return caption_; }
  const QString& notice() const { return notice_; }
  // Shown while recording; none hides the badge.
  void set_record_badge(std::optional<RecordBadge> badge);
  logic::OrbitCamera& camera() { return camera_; }
  // Following keeps the hips in view as the performer walks (on by default).
  void set_follow(bool follow) { follow_ = follow; }
  bool follows() const { return follow_; }
  // Turning keeps the camera at the performer's front as the hips turn (on by
  // default); off, the camera stays where it is.
  void set_turn_with_performer(bool turn) { turn_ = turn; }
  bool turns_with_performer() const { return turn_; }
  void view_from(logic::ViewPreset preset);
  void reset_camera();
  const PaintStats& paint_stats() const { return paint_stats_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;

 private:
  void draw_scene(QPainter& painter);
  const QPixmap& still_layer();
  // The body as the camera sees it now, pictured again if the view changed.
  const BodyPicture& body_picture();
  void move_camera_with(const ViewportPose& pose);
  // Looks at the front of the performer and frames the whole body.
  void face_and_frame();

  ViewportPose pose_;
  logic::OrbitCamera camera_;
  logic::OrbitCamera painted_camera_;  // as the last paint saw it
  BodyPicture body_;
  bool body_current_ = false;       // pictured for pose_
  logic::OrbitCamera body_camera_;  // what body_ was pictured for
  QSize body_size_;
  QRegion drawn_body_;  // where the body is on screen, or will be at the next paint
  FacePanel face_;
  FloorArea floor_;
  bool follow_ = true;
  bool turn_ = true;
  bool framed_ = false;  // the camera has framed a pose since the last reset
  QElapsedTimer since_pose_;
  QPoint drag_from_;
  QString caption_, notice_;
  std::optional<RecordBadge> record_badge_;
  mutable TextCache texts_;
  QPixmap still_layer_;
  logic::OrbitCamera still_camera_;
  FloorArea still_floor_;
  PaintStats paint_stats_;
};

}  // namespace orvinta::standin::app
