#include "host_status_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "discard_report.h"
#include "host_window.h"

namespace orvinta::standin::app {
namespace {

// Lets the bar and the window run the relayouts that the new texts posted.
void settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Counts that gain digits over a long session must not push the window wider
// than it is: a window that resizes itself repaints whole, and on a desktop
// it grows past the screen.
TEST(host_status_bar, growing_counts_leave_the_window_size_alone) {
  HostWindow window(std::filesystem::temp_directory_path() / "orvinta-status-bar-test");
  window.show();
  settle();
  const QSize shown = window.size();
  HostLinkStats link;
  link.state = LinkState::Up;
  link.address = "127.0.0.1:65535";
  const CaptureField recording{MocapState::Record, 3723.4, "20261220-093000_Kim Lee"};
  for (const std::size_t count : {1ul, 123'456ul, 123'456'789'012ul}) {
    link.items_received = link.frames_received = link.items_dropped = count;
    window.status()->refresh(link, recording, window.tally());
    settle();
    EXPECT_TRUE(window.status()->counts_text().contains(QString::number(count)));
    EXPECT_LE(window.minimumSize().width(), shown.width()) << count;
    EXPECT_EQ(window.size(), shown) << count;
  }
}

// A message wider than its room ends in an ellipsis, not cut mid-letter; the
// whole of it stays the bar's message and its tooltip.
TEST(host_status_bar, a_message_that_does_not_fit_ends_in_an_ellipsis) {
  HostWindow window(std::filesystem::temp_directory_path() / "orvinta-status-bar-test");
  window.resize(1680, 600);  // the fields take their room, the message the rest
  window.show();
  const QString saved = "Take saved to /tmp/orvinta/takes/20270103-075004_Kevin.bvh";
  const QString long_message = saved + ", " + QString(saved).replace(".bvh", ".csv") +
                               " (the takes folder could not be written: Permission denied)";
  const struct {
    QString message;
    bool fits;
  } cases[] = {{"Connected", true}, {long_message, false}};
  for (const auto& c : cases) {
    window.status()->show_message(c.message);
    settle();
    const QString shown = window.status()->shown_message();
    EXPECT_EQ(window.status()->message(), c.message);
    if (c.fits) {
      EXPECT_EQ(shown, c.message);
      continue;
    }
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(c.message.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_GT(shown.size(), 10) << "the message's room is left to it";
  }
}

// The host names its own loss once when it starts and once with the total of
// the run, not at every refresh.
TEST(discard_report, tells_a_run_of_discards_at_its_start_and_end) {
  DiscardReport report;
  HostLinkStats link;
  EXPECT_FALSE(report.update(link));
  link.items_dropped = 3, link.bytes_dropped = 3 * 32768;
  const auto started = report.update(link);
  ASSERT_TRUE(started);
  EXPECT_TRUE(started->contains("discarding")) << started->toStdString();
  link.items_dropped = 5, link.bytes_dropped = 5 * 32768;
  EXPECT_FALSE(report.update(link)) << "still running";
  const auto ended = report.update(link);
  ASSERT_TRUE(ended);
  EXPECT_TRUE(ended->contains("discarded 5 data items (160 KiB)")) << ended->toStdString();
  EXPECT_FALSE(report.update(link));
  link.items_dropped = 6, link.bytes_dropped = 6 * 32768;
  EXPECT_TRUE(report.update(link));
  EXPECT_TRUE(report.update(link)->contains("discarded 1 data items (32 KiB)"));
}

}  // namespace
}  // namespace orvinta::standin::app
