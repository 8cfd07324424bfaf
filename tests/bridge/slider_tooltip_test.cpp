// The slider's tooltip through a real loopback server: the smoothing's time
// at the rates that arrive, and at 60 frames a second while none do.
#include <pybind11/stl.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <string>

#include "harness.h"
#include "sample_frames.h"

namespace orvinta::testing {
namespace {

class slider_tooltip : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(open_panel_connected(server_, peer_)); }
  std::string tooltip() { return widget<QAbstractSlider>("qtSlider").toolTip().toStdString(); }
  // One second's frames at once: the rate over the last second is theirs.
  // Sent again only once the last batch left that second, never two in one.
  bool shows_at_rate(int body, int face, const std::string& text) {
    std::string batch;
    for (int i = 0; i < body; ++i) batch += samples::body_line(i);
    for (int i = 0; i < face; ++i) batch += samples::face_line(i);
    return wait_until([&] {
      if (tooltip().find(text) != std::string::npos) return true;
      if (link_stats()["body_fps"].cast<double>() == 0) send_and_wait(*peer_, batch);
      return false;
    });
  }

  QTcpServer server_;
  QTcpSocket* peer_ = nullptr;
};

TEST_F(slider_tooltip, gives_the_time_at_the_rates_arriving_now) {
  widget<QAbstractSlider>("qtSlider").setValue(4);
  EXPECT_NE(tooltip().find("29 frames, 0.48 s at 60 frames a second"), std::string::npos)
      << "nothing arrives yet: " << tooltip();
  EXPECT_TRUE(shows_at_rate(30, 30, "29 frames, 0.97 s at the 30 fps arriving now")) << tooltip();
  EXPECT_NE(tooltip().find("At 4, as set now: 6 frames, 0.20 s."), std::string::npos) << tooltip();
  EXPECT_TRUE(shows_at_rate(120, 60,
                            "0.24 s for the body at the 120 fps arriving now and 0.48 s for "
                            "the face at its 60 fps"))
      << tooltip();
  EXPECT_NE(tooltip().find("At 4, as set now: 6 frames, body 0.05 s, face 0.10 s."),
            std::string::npos)
      << tooltip();
}

}  // namespace
}  // namespace orvinta::testing
