// The live viewport: the body device's skeleton posed from its frames on a
// floor grid, and the face's most active expressions as labelled bars.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "forward_kinematics.h"
#include "orbit_camera.h"

namespace orvinta::standin::host {

// What one repaint shows; copied out of the devices so idle holds it.
struct ViewportPose {
  Skeleton skeleton;
  std::vector<QVector3D> joints;        // view frame, cm; empty when nothing to pose
  std::vector<EndSitePoint> end_sites;  // toes, the head's top, fingertips
  std::vector<std::string> expression_names;
  std::vector<double> weights;
  std::string avatar;
};

class Viewport : public QWidget {
 public:
  explicit Viewport(QWidget* parent);
  void set_pose(ViewportPose pose);
  const ViewportPose& pose() const { return pose_; }
  void set_caption(const QString& caption);
  OrbitCamera& camera() { return camera_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;

 private:
  void draw_grid(QPainter& painter) const;
  void draw_skeleton(QPainter& painter) const;
  void draw_face(QPainter& painter) const;

  ViewportPose pose_;
  OrbitCamera camera_;
  QPoint drag_from_;
  QString caption_;
};

// The pose of the manager's devices now, or an empty pose without a body device.
ViewportPose current_device_pose();

}  // namespace orvinta::standin::host
