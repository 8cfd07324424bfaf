#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>

#include "viewport.h"

namespace orvinta::standin::app {
namespace {

// A stick figure small enough to read: hips at the camera's default target,
// so that poses which keep the hips there leave the camera still.
ViewportPose figure(float left_hand_y, float right_foot_y) {
  ViewportPose pose;
  pose.skeleton = {{"hips", "spine", "head", "left_hand", "left_foot", "right_foot"},
                   {-1, 0, 1, 1, 0, 0}};
  pose.joints = {{0, 90, 0},   {0, 130, 0},  {0, 165, 0},
                 {-60, left_hand_y, 0}, {-15, 8, 0}, {15, right_foot_y, 0}};
  pose.end_sites = {{4, {-15, 0, 15}}, {5, {15, right_foot_y - 8, 15}}};
  pose.avatar = "Kim";
  return pose;
}

ViewportPose with_face(ViewportPose pose, std::vector<double> weights) {
  pose.expression_names = {"jawOpen", "mouthSmileLeft", "mouthSmileRight", "eyeBlinkLeft"};
  pose.weights = std::move(weights);
  return pose;
}

// What the window's backing store holds: the sum of every partial paint.
QImage on_screen(const Viewport& viewport) {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  return viewport.windowHandle()->screen()->grabWindow(viewport.winId()).toImage();
}

// Each pose repaints only where the body was and is and the face values that
// changed; what is then on screen must be what painting everything draws.
TEST(viewport, partial_repaints_leave_what_a_whole_repaint_draws) {
  Viewport viewport(nullptr);
  viewport.resize(640, 480);
  viewport.show();
  const struct {
    const char* change;
    ViewportPose pose;
  } steps[] = {
      {"first pose", with_face(figure(150, 8), {0.10, 0.50, 0.49, 0.0})},
      {"hand raised, foot lifted", with_face(figure(190, 30), {0.10, 0.50, 0.49, 0.0})},
      {"a bar grows", with_face(figure(190, 30), {0.30, 0.50, 0.49, 0.0})},
      {"a number moves, the bar does not", with_face(figure(190, 30), {0.30, 0.503, 0.49, 0.0})},
      {"a bar shrinks", with_face(figure(190, 30), {0.12, 0.503, 0.49, 0.0})},
      {"two bars swap places", with_face(figure(120, 8), {0.30, 0.48, 0.52, 0.0})},
      {"a bar joins", with_face(figure(120, 8), {0.30, 0.48, 0.52, 0.9})},
      {"the face stops", [] {
         ViewportPose pose = figure(150, 8);
         pose.face_note = "Face of Kim: not driven (no face frames)";
         return pose;
       }()},
      {"the face comes back", with_face(figure(150, 8), {0.10, 0.50, 0.49, 0.0})},
  };
  for (const auto& step : steps) {
    viewport.set_pose(step.pose);
    const QImage partial = on_screen(viewport);
    viewport.update();
    const QImage whole = on_screen(viewport);
    ASSERT_FALSE(whole.isNull());
    EXPECT_TRUE(partial == whole) << step.change;
  }
}

}  // namespace
}  // namespace orvinta::standin::app
