// The connect button and the link notifications, against the stand-in's
// client and a real loopback server.
#include <pybind11/stl.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

#include "harness.h"
#include "python_error.h"
#include "sample_frames.h"

namespace orvinta::testing {
namespace {

class link : public ::testing::Test {
 protected:
  // Port 0 lets the system pick a free port. The journal is cleared after the panel is built, so a
  // test's counts leave out the calls made while building it.
  void SetUp() override {
    ASSERT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    open_panel();
    clear_journal();
  }
  std::string port() const { return std::to_string(server_.serverPort()); }
  // The click runs the handler at once, but the link's outcome comes later as a notification
  // through the event loop.
  void connect_to(const std::string& address) {
    widget<QLineEdit>("qtServerEdit").setText(QString::fromStdString(address));
    widget<QAbstractButton>("qtConnectBtn").click();
  }
  bool log_has(const std::string& line) {
    const auto lines = log_lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::string button_text() { return widget<QAbstractButton>("qtConnectBtn").text().toStdString(); }

  QTcpServer server_;
};

std::string one_body_frame() {
  return samples::frame_line("body", samples::body_values());
}
std::vector<std::string> last_log_lines(std::size_t count) {
  const auto lines = log_lines();
  return {lines.end() - static_cast<std::ptrdiff_t>(std::min(count, lines.size())), lines.end()};
}

// A capture server that goes away and may come back on the same port, and a
// plug-in that follows it without a click.
class lost_link : public link {
 protected:
  // Connects, takes the server's side and starts capture in the mode given.
  void capture(bool record) {
    connect_to("127.0.0.1:" + port());
    ASSERT_TRUE(
        wait_until([&] { return server_.hasPendingConnections() && log_has("Connected: True"); }));
    peer_ = server_.nextPendingConnection();
    widget<QRadioButton>(record ? "qtRecordRdo" : "qtPreviewRdo").setChecked(true);
    widget<QAbstractButton>("qtStartBtn").click();
    ASSERT_EQ(mocap_state(), record ? "record" : "preview");
    send_and_wait(*peer_, one_body_frame());
    clear_journal();
  }
  // The server's side of the next link, once the plug-in came back by itself.
  void take_the_next_link() {
    ASSERT_TRUE(wait_until([&] { return server_.hasPendingConnections(); }));
    peer_ = server_.nextPendingConnection();
    ASSERT_TRUE(wait_until([] { return bridge_attr("connected").cast<bool>(); }));
  }
  QTcpSocket* peer_ = nullptr;
};

TEST_F(lost_link, server_back_on_the_same_port_resumes_the_preview) {
  capture(false);
  const quint16 same_port = server_.serverPort();
  server_.close();  // the server stops: nothing listens there now
  peer_->close();
  ASSERT_TRUE(wait_until([&] { return log_has("Connected: False"); }));
  // The loss's own steps, as ever; why it ended comes after them, the
  // retries add no line.
  EXPECT_EQ(last_log_lines(3),
            (std::vector<std::string>{"Connected: False", "End mocaping...",
                                      "Link lost: the server closed the link; connecting to "
                                      "127.0.0.1:" +
                                          std::to_string(same_port) + " again"}));
  EXPECT_EQ(mocap_state(), "idle");
  EXPECT_EQ(widget<QAbstractButton>("qtStartBtn").text(), "Start");
  EXPECT_EQ(button_text(), "Disconnect") << "one click stops the retries";
  EXPECT_EQ(link_stats()["ended_by"].cast<std::string>(), "the server closed the link");

  // One attempt refused, the next one waiting.
  ASSERT_TRUE(wait_until([] { return link_stats()["reconnect_attempt"].cast<int>() >= 2; }));
  EXPECT_EQ(link_stats()["state"].cast<std::string>(), "reconnecting");
  const std::string retrying =
      "reconnecting to 127.0.0.1:" + std::to_string(same_port) + " (attempt ";
  EXPECT_TRUE(wait_until([&] {
    return status_line_has(retrying) && status_line_has("the server closed the link ") &&
           status_line_has(" s ago · last attempt: ") && status_line_has("#e0a000");
  })) << status_line();
  EXPECT_EQ(journal_count("RTcpClient.RegisterCallback"), 0u) << "the one callback stays";
  // A panel opened meanwhile shows the retries too.
  choose_menu_entry();
  EXPECT_EQ(button_text(), "Disconnect");
  EXPECT_TRUE(wait_until([&] { return status_line_has(retrying); })) << status_line();

  ASSERT_TRUE(server_.listen(QHostAddress::LocalHost, same_port));
  take_the_next_link();
  ASSERT_TRUE(wait_until([] { return mocap_state() == "preview"; }));
  EXPECT_TRUE(bridge_attr("do_mocap").cast<bool>());
  EXPECT_EQ(last_log_lines(3),
            (std::vector<std::string>{"Connected: True", "Start mocaping(Preview)...",
                                      "Preview resumed: the link is back"}));
  EXPECT_EQ(widget<QAbstractButton>("qtStartBtn").text(), "Cancel");
  clear_journal();
  send_and_wait(*peer_, one_body_frame());
  EXPECT_EQ(journal_count("RIBodyDevice.ProcessData"), 1u) << "frames are applied again";
  EXPECT_EQ(link_stats()["reconnect_attempt"].cast<int>(), 0);
}

TEST_F(lost_link, recording_ends_whole_with_the_link_and_never_restarts) {
  capture(true);
  peer_->close();  // the server stays: the link comes back at once
  ASSERT_TRUE(wait_until([&] { return log_has("Recording ended with the link"); }));
  const auto lines = last_log_lines(5);
  EXPECT_EQ(lines[0], "Connected: False");
  EXPECT_EQ(lines[1], "End mocaping...");
  EXPECT_EQ(lines[2].rfind("Take: ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3], "Recording ended with the link");
  EXPECT_EQ(lines[4],
            "Link lost: the server closed the link; connecting to 127.0.0.1:" + port() + " again");
  const py::dict report = bridge_attr("last_take");
  EXPECT_EQ(report["ended_by"].cast<std::string>(), "lost link");
  EXPECT_EQ(report["link_losses"].cast<long>(), 1);
  EXPECT_EQ(report["body_frames"].cast<long>(), 1);
  const py::object take = standin().attr("last_take")();
  ASSERT_FALSE(take.is_none()) << "the take is closed";
  EXPECT_EQ(py::len(take["body"]), 1u);

  take_the_next_link();
  send_and_wait(*peer_, one_body_frame());
  EXPECT_EQ(mocap_state(), "idle");
  EXPECT_FALSE(bridge_attr("do_mocap").cast<bool>());
  EXPECT_EQ(journal_count("RIMocapManager.Start"), 0u);
  EXPECT_TRUE(wait_until([] {
    return status_line_has("up") && status_line_has("the recording ended with the link");
  })) << status_line();
  // It is said until a capture starts again.
  widget<QAbstractButton>("qtStartBtn").click();
  EXPECT_TRUE(wait_until([] { return !status_line_has("the recording ended with the link"); }))
      << status_line();
}

// Why the link ended, as the host told it: a link down alone is the
// server's close; a failure the host reported while the link was up, a reset.
TEST_F(lost_link, status_line_says_why_the_link_ended) {
  struct Case {
    const char* host_failure;  // reported while up, before the link goes down
    std::string ended_by;
  };
  const Case cases[] = {
      {nullptr, "the server closed the link"},
      {"Connection reset by peer", "the connection was reset: Connection reset by peer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ended_by);
    capture(false);
    if (c.host_failure)
      bridge_attr("network_callback").attr("OnFailMessageReceived")(c.host_failure);
    peer_->close();
    ASSERT_TRUE(
        wait_until([] { return link_stats()["state"].cast<std::string>() == "reconnecting"; }));
    EXPECT_EQ(link_stats()["ended_by"].cast<std::string>(), c.ended_by);
    EXPECT_TRUE(wait_until([&] { return status_line_has(" · " + c.ended_by + " "); }))
        << status_line();
    take_the_next_link();
    widget<QAbstractButton>("qtStartBtn").click();  // the resumed preview ends
    ASSERT_FALSE(bridge_attr("do_mocap").cast<bool>());
    widget<QAbstractButton>("qtConnectBtn").click();
    ASSERT_TRUE(wait_until([] { return link_stats()["state"].cast<std::string>() == "down"; }));
  }
}

// The user's Disconnect, of a live link or of the retries, ends the link for
// good: nothing is tried again, and the status line says who ended it.
TEST_F(lost_link, users_disconnect_never_reconnects) {
  for (const bool while_retrying : {false, true}) {
    SCOPED_TRACE(while_retrying ? "while retrying" : "live link");
    capture(false);
    if (while_retrying) {
      peer_->close();
      ASSERT_TRUE(wait_until([] { return link_stats()["reconnect_attempt"].cast<int>() >= 1; }));
      ASSERT_EQ(button_text(), "Disconnect");
    }
    widget<QAbstractButton>("qtConnectBtn").click();
    EXPECT_EQ(log_lines().back(), "Disconnected to server");
    ASSERT_TRUE(wait_until([] { return link_stats()["state"].cast<std::string>() == "down"; }));
    EXPECT_EQ(link_stats()["ended_by"].cast<std::string>(), "the user disconnected");
    EXPECT_EQ(link_stats()["reconnect_attempt"].cast<int>(), 0);
    EXPECT_EQ(button_text(), "Connect");
    EXPECT_FALSE(bridge_attr("do_mocap").cast<bool>());
    EXPECT_TRUE(wait_until([] {
      return status_line_has("#8a8a8a") && status_line_has("down · the user disconnected ");
    })) << status_line();
    // Whatever came of an attempt under way, the link the user ended stays down.
    while (server_.hasPendingConnections()) server_.nextPendingConnection()->close();
    EXPECT_EQ(link_stats()["state"].cast<std::string>(), "down");
  }
}

// A retry the host refused is one failed attempt of the retries: the next
// one waits longer, the status line says why, and the log adds nothing.
TEST_F(lost_link, refused_retry_is_a_failed_attempt) {
  capture(false);
  standin().attr("refuse")("RTcpClient.Connect", "the host is busy", -1);
  peer_->close();
  ASSERT_TRUE(wait_until([] { return link_stats()["reconnect_attempt"].cast<int>() >= 2; }));
  EXPECT_EQ(link_stats()["state"].cast<std::string>(), "reconnecting");
  const auto drawn = next_drawn_status();
  EXPECT_EQ(drawn.state, "reconnecting");
  EXPECT_EQ(drawn.light, "amber");
  EXPECT_NE(
      drawn.text.find("last attempt: the host refused Connect: RuntimeError: the host is busy"),
      std::string::npos)
      << drawn.text;
  const auto lines = log_lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.find("refused Connect") != std::string::npos;
                          }),
            0);
  standin().attr("clear_refusals")();
  take_the_next_link();
  EXPECT_TRUE(wait_until([] { return mocap_state() == "preview"; }));
}

// The host refusing to stop the capture the link's loss ends: its error is
// reported, and the link is still tried again.
TEST_F(lost_link, refused_stop_still_leaves_the_link_retried) {
  capture(false);
  py::dict scope;
  py::exec(R"(
import RLPy
original = RLPy.RIMocapManager.Stop
def refuse(self):
    raise RuntimeError("the host cannot stop now")
RLPy.RIMocapManager.Stop = refuse
)",
           scope);
  Console console;
  peer_->close();
  const bool retried =
      wait_until([] { return link_stats()["state"].cast<std::string>() == "reconnecting"; });
  py::exec("RLPy.RIMocapManager.Stop = original", scope);
  ASSERT_TRUE(retried);
  EXPECT_NE(console.err().find("the host cannot stop now"), std::string::npos) << console.err();
  take_the_next_link();
}

// The host deletes a dock the user closes: a link lost then still updates the
// state, ends the capture and the host's recording; the panel reopened shows
// the true state.
TEST_F(lost_link, closed_panel_still_ends_the_capture_with_the_link) {
  capture(true);
  QPointer<QDockWidget> dock = qobject_cast<QDockWidget*>(panel().parentWidget());
  ASSERT_TRUE(dock);
  dock->close();
  // Deleted later, as the host does: outside any event loop's own turn.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(dock.isNull());
  peer_->close();
  ASSERT_TRUE(wait_until([] { return !bridge_attr("do_mocap").cast<bool>(); }));
  EXPECT_FALSE(bridge_attr("connected").cast<bool>());
  EXPECT_EQ(mocap_state(), "idle") << "the host's recording ended";
  const py::object take = standin().attr("last_take")();
  ASSERT_FALSE(take.is_none());
  EXPECT_EQ(py::len(take["body"]), 1u);

  take_the_next_link();
  choose_menu_entry();
  EXPECT_EQ(button_text(), "Disconnect");
  EXPECT_EQ(widget<QAbstractButton>("qtStartBtn").text(), "Start");
  EXPECT_TRUE(widget<QWidget>("qtAvatarsComboBox").isEnabled());
  EXPECT_TRUE(wait_until([] { return status_line_has("the recording ended with the link"); }))
      << status_line();
}

// A Connect the host refused is a failed attempt, said at once: red with the
// host's words, a log line, the button reading Connect, and no retries.
TEST_F(link, refused_connect_fails_at_once_and_is_not_retried) {
  standin().attr("refuse")("RTcpClient.Connect", "the host is busy", 1);
  Console console;
  const auto lines_before = log_lines();
  connect_to("127.0.0.1:" + port());
  auto expected = lines_before;
  expected.push_back("The host refused Connect: RuntimeError: the host is busy");
  EXPECT_EQ(log_lines(), expected) << "no Connect to Server line: no attempt started";
  EXPECT_EQ(link_stats()["state"].cast<std::string>(), "failed");
  EXPECT_EQ(link_stats()["reconnect_attempt"].cast<int>(), 0);
  EXPECT_EQ(button_text(), "Connect");
  EXPECT_NE(console.err().find("the host is busy"), std::string::npos) << console.err();
  ASSERT_TRUE(wait_until([] { return drawn_status().state == "failed"; })) << status_line();
  const auto drawn = drawn_status();
  EXPECT_EQ(drawn.light, "red");
  EXPECT_NE(drawn.text.find("failed: the host refused Connect: RuntimeError: the host is busy"),
            std::string::npos)
      << drawn.text;
  // The next click, with the host willing, connects.
  connect_to("127.0.0.1:" + port());
  EXPECT_TRUE(wait_until([] { return link_stats()["state"].cast<std::string>() == "up"; }));
}

// A Disconnect the host refused leaves the link as the host holds it: up.
TEST_F(link, refused_disconnect_is_said_and_the_link_stays_up) {
  connect_to("127.0.0.1:" + port());
  ASSERT_TRUE(wait_until([] { return bridge_attr("connected").cast<bool>(); }));
  standin().attr("refuse")("RTcpClient.Disconnect", "the host cannot close it now", 1);
  Console console;
  widget<QAbstractButton>("qtConnectBtn").click();
  EXPECT_EQ(log_lines().back(),
            "The host refused Disconnect: RuntimeError: the host cannot close it now");
  EXPECT_FALSE(log_has("Disconnected to server"));
  EXPECT_NE(console.err().find("the host cannot close it now"), std::string::npos);
  EXPECT_TRUE(bridge_attr("connected").cast<bool>());
  EXPECT_EQ(link_stats()["state"].cast<std::string>(), "up");
  EXPECT_EQ(button_text(), "Disconnect");
  // Asked again, the host closes it, and the end is the user's.
  widget<QAbstractButton>("qtConnectBtn").click();
  EXPECT_EQ(log_lines().back(), "Disconnected to server");
  ASSERT_TRUE(wait_until([] { return link_stats()["state"].cast<std::string>() == "down"; }));
  EXPECT_EQ(link_stats()["ended_by"].cast<std::string>(), "the user disconnected");
  EXPECT_EQ(button_text(), "Connect");
}

TEST_F(link, server_field_forms) {
  struct Case {
    std::string field;
    bool connects;
    std::string host;
    std::string log_port;  // as typed, behind " port:"
    std::string fault;     // said in the log and on the status line when it does not connect
  };
  const std::string two_colons = "127.0.0.1:" + port() + ":1";
  const Case cases[] = {
      {"127.0.0.1:" + port(), true, "127.0.0.1", port(), ""},
      {"127.0.0.1", false, "", "", "the server address \"127.0.0.1\" has no port: type host:port"},
      {"", false, "", "", "no server address: type host:port"},
      {two_colons, false, "", "",
       "the server address \"" + two_colons + "\" has more than one \":\": type host:port"},
      {":" + port(), true, "", port(), ""},
      {"127.0.0.1: " + port(), true, "127.0.0.1", " " + port(), ""},
  };
  for (const auto& c : cases) {
    bridge_attr("tcp_client").attr("Disconnect")();
    wait_until([] { return false; }, std::chrono::milliseconds(50));  // let notifications land
    clear_journal();
    const auto lines_before = log_lines().size();
    connect_to(c.field);
    EXPECT_EQ(journal_count("RTcpClient.SetMaximumDataCount"), 1u) << c.field;
    const auto connects = journal_args("RTcpClient.Connect");
    ASSERT_EQ(connects.size(), c.connects ? 1u : 0u) << c.field;
    if (!c.connects) {
      EXPECT_EQ(log_lines().size(), lines_before + 1) << c.field;
      EXPECT_EQ(log_lines().back(), "Cannot connect: " + c.fault);
      const std::string failed =
          "failed: " + QString::fromStdString(c.fault).toHtmlEscaped().toStdString();
      EXPECT_TRUE(wait_until([&] { return status_line_has(failed); })) << status_line();
      EXPECT_TRUE(status_line_has("#d03030")) << "red: " << status_line();
      continue;
    }
    EXPECT_EQ(connects[0][0].cast<std::string>(), c.host);
    EXPECT_EQ(connects[0][1].cast<long>(), server_.serverPort());
    EXPECT_EQ(log_lines().back(), "Connect to Server:" + c.host + " port:" + c.log_port);
  }
}

// As Python's int() would have it, from the button and from a script alike.
TEST_F(link, port_that_is_not_a_number_is_an_error) {
  const struct {
    const char* field;
    const char* error;
    const char* said;
  } cases[] = {
      {"127.0.0.1:abc", "invalid literal for int() with base 10: 'abc'",
       "Cannot connect: the port \"abc\" of \"127.0.0.1:abc\" is not a whole number: type "
       "host:port"},
      {"127.0.0.1:", "invalid literal for int() with base 10: ''",
       "Cannot connect: the port \"\" of \"127.0.0.1:\" is not a whole number: type host:port"},
  };
  for (const auto& c : cases) {
    Console console;
    clear_journal();
    const auto lines_before = log_lines();
    connect_to(c.field);
    EXPECT_NE(console.err().find(std::string("ValueError: ") + c.error), std::string::npos)
        << c.field << console.err();
    EXPECT_EQ(journal_count("RTcpClient.SetMaximumDataCount"), 1u);
    EXPECT_EQ(journal_count("RTcpClient.Connect"), 0u);
    // Said in the panel, and still the runtime's error.
    auto lines = lines_before;
    lines.push_back(c.said);
    EXPECT_EQ(log_lines(), lines);
    EXPECT_TRUE(wait_until([] { return status_line_has("failed: the port"); })) << status_line();
    EXPECT_PY_ERROR(bridge_attr("do_connect")(), PyExc_ValueError, c.error);
  }
}

TEST_F(link, attempts_register_one_callback) {
  // Without a colon no link starts, so three clicks are three attempts and none of them is a
  // disconnect.
  for (int attempt = 0; attempt < 3; ++attempt) connect_to("nowhere");
  EXPECT_EQ(journal_count("RTcpClient.SetMaximumDataCount"), 3u);
  for (const auto& args : journal_args("RTcpClient.SetMaximumDataCount"))
    EXPECT_EQ(args[0].cast<long>(), 100);
  const auto registered = journal_args("RTcpClient.RegisterCallback");
  // The journal was cleared after the panel was built, so this one registration belongs to the
  // attempts, not to the build.
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_TRUE(py_is(registered[0][0], bridge_attr("network_callback")));
  EXPECT_TRUE(py::isinstance(bridge_attr("network_callback"),
                             py::module_::import("RLPy").attr("RTcpCallback")));
}

TEST_F(link, connect_and_disconnect_follow_the_host) {
  connect_to("127.0.0.1:" + port());
  ASSERT_TRUE(wait_until([&] { return log_has("Connected: True"); }));
  EXPECT_TRUE(bridge_attr("connected").cast<bool>());
  EXPECT_EQ(button_text(), "Disconnect");

  widget<QAbstractButton>("qtConnectBtn").click();
  // This line is written during the click itself; the change of `connected` and of the button text
  // is checked once the host's notification has arrived.
  EXPECT_EQ(log_lines().back(), "Disconnected to server");
  ASSERT_TRUE(wait_until([&] { return log_has("Connected: False"); }));
  EXPECT_FALSE(bridge_attr("connected").cast<bool>());
  EXPECT_EQ(button_text(), "Connect");
}

TEST_F(link, failure_message_goes_to_the_console_only) {
  // Read before close(), because a server that no longer listens reports port 0.
  const quint16 closed_port = server_.serverPort();
  server_.close();
  Console console;
  const auto lines_before = log_lines().size();
  connect_to("127.0.0.1:" + std::to_string(closed_port));
  ASSERT_TRUE(wait_until([&] { return !console.out().empty(); })) << "no failure message";
  EXPECT_EQ(log_lines().size(), lines_before + 1) << "only the attempt's own line";
  EXPECT_EQ(button_text(), "Connect");
}

TEST_F(link, server_going_away_ends_a_running_capture) {
  connect_to("127.0.0.1:" + port());
  ASSERT_TRUE(
      wait_until([&] { return server_.hasPendingConnections() && log_has("Connected: True"); }));
  QTcpSocket* peer = server_.nextPendingConnection();
  widget<QAbstractButton>("qtStartBtn").click();
  ASSERT_TRUE(bridge_attr("do_mocap").cast<bool>());
  peer->close();
  ASSERT_TRUE(wait_until([&] { return log_has("Connected: False"); }));
  EXPECT_FALSE(bridge_attr("do_mocap").cast<bool>());
  EXPECT_EQ(last_log_lines(2),
            (std::vector<std::string>{"End mocaping...",
                                      "Link lost: the server closed the link; connecting to "
                                      "127.0.0.1:" +
                                          port() + " again"}));
  EXPECT_EQ(widget<QAbstractButton>("qtStartBtn").text(), "Start");
}

}  // namespace
}  // namespace orvinta::testing
