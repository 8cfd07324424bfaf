// The status line's fixed place: whatever it says, it keeps its height and
// the controls below it stay where they are.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPoint>
#include <QSize>
#include <functional>
#include <string>

#include "harness.h"

namespace orvinta::testing {
namespace {

// Runs the event loop five times because handling one event can post another, such as a new layout
// pass after a text change. With fewer rounds a position could be read before the widgets have
// come to rest.
void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Maps the button's corner into the main window's coordinates, so a shift of any parent between
// the two shows up as well.
QPoint start_button_place() {
  settle();
  return widget<QWidget>("qtStartBtn").mapTo(&host_window(), QPoint(0, 0));
}

void show_host(QSize size) {
  host_window().resize(size);
  host_window().show();
  settle();
}

TEST(panel_place, status_text_moves_nothing_below_it) {
  open_panel();
  show_host({1280, 860});
  const QPoint start = start_button_place();
  const auto& label = widget<QLabel>("qtLinkStatus");
  // Measured once, before any text changes. The check against zero keeps the later comparisons
  // from passing on a label that was never laid out.
  const int height = label.height();
  ASSERT_GT(height, 0);

  const std::string long_failure(400, 'x');
  const auto callback = bridge_attr("NetworkEventCallback")();
  const struct {
    const char* name;
    std::function<void()> make;
    std::string shows;  // on the status line once it is drawn
  } cases[] = {
      {"a long failure", [&] { callback.attr("OnFailMessageReceived")(long_failure); },
       "failed: " + long_failure},
      {"a bad address",
       [] {
         widget<QLineEdit>("qtServerEdit").setText("127.0.0.1");
         widget<QAbstractButton>("qtConnectBtn").click();
       },
       "has no port"},
      {"up", [&] { callback.attr("OnStatusChanged")(true); }, "up · no frames for"},
      {"down again", [&] { callback.attr("OnStatusChanged")(false); }, "down"},
  };
  // The cases share one panel and run in order, each measured against the first layout, so small
  // shifts cannot add up unseen.
  for (const auto& c : cases) {
    c.make();
    ASSERT_TRUE(wait_until([&] { return status_line_has(c.shows); })) << c.name << status_line();
    EXPECT_EQ(start_button_place(), start) << c.name;
    EXPECT_EQ(label.height(), height) << c.name;
  }
}

}  // namespace
}  // namespace orvinta::testing
