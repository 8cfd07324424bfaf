// The connect button and the link notifications, against the stand-in's
// client and a real loopback server.
#include <pybind11/stl.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>

#include "harness.h"
#include "python_error.h"

namespace orvinta::testing {
namespace {

class link : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    open_panel();
    clear_journal();
  }
  std::string port() const { return std::to_string(server_.serverPort()); }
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

TEST_F(link, server_field_forms) {
  struct Case {
    std::string field;
    bool connects;
    std::string host;
    std::string log_port;  // as typed, behind " port:"
  };
  const Case cases[] = {
      {"127.0.0.1:" + port(), true, "127.0.0.1", port()},
      {"127.0.0.1", false, "", ""},
      {"", false, "", ""},
      {"127.0.0.1:" + port() + ":1", false, "", ""},
      {":" + port(), true, "", port()},
      {"127.0.0.1: " + port(), true, "127.0.0.1", " " + port()},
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
      EXPECT_EQ(log_lines().size(), lines_before) << c.field;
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
  } cases[] = {
      {"127.0.0.1:abc", "invalid literal for int() with base 10: 'abc'"},
      {"127.0.0.1:", "invalid literal for int() with base 10: ''"},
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
    EXPECT_EQ(log_lines(), lines_before);
    EXPECT_PY_ERROR(bridge_attr("do_connect")(), PyExc_ValueError, c.error);
  }
}

TEST_F(link, attempts_register_one_callback) {
  for (int attempt = 0; attempt < 3; ++attempt) connect_to("nowhere");
  EXPECT_EQ(journal_count("RTcpClient.SetMaximumDataCount"), 3u);
  for (const auto& args : journal_args("RTcpClient.SetMaximumDataCount"))
    EXPECT_EQ(args[0].cast<long>(), 100);
  const auto registered = journal_args("RTcpClient.RegisterCallback");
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
  EXPECT_EQ(log_lines().back(), "Disconnected to server");
  ASSERT_TRUE(wait_until([&] { return log_has("Connected: False"); }));
  EXPECT_FALSE(bridge_attr("connected").cast<bool>());
  EXPECT_EQ(button_text(), "Connect");
}

TEST_F(link, failure_message_goes_to_the_console_only) {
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
  EXPECT_EQ(log_lines().back(), "End mocaping...");
  EXPECT_EQ(widget<QAbstractButton>("qtStartBtn").text(), "Start");
}

}  // namespace
}  // namespace orvinta::testing
