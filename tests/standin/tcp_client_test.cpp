#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

#include "rlpy_fixture.h"

namespace {

// The callback class made the way the plug-in makes its own: through type(),
// with an __init__ that runs the base's. It writes what it is told to `events`.
const char* kCallbackClass = R"(
events = []
def _init(self):
    RLPy.RTcpCallback.__init__(self)
def _status(self, is_connected):
    events.append(("status", is_connected))
def _fail(self, message):
    events.append(("fail", message))
def _data(self):
    events.append(("data",))
    on_data()
Callback = type("Callback", (RLPy.RTcpCallback,), {
    "__init__": _init, "OnStatusChanged": _status,
    "OnFailMessageReceived": _fail, "OnDataReceived": _data})
on_data = lambda: None
client = RLPy.RTcpClient()
client.RegisterCallback(Callback())
)";

class tcp_client : public rlpy {
 protected:
  void SetUp() override {
    rlpy::SetUp();
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection,
                     [this] { peer = server.nextPendingConnection(); });
    scope["port"] = server.serverPort();
    run(kCallbackClass);
  }
  void TearDown() override {
    run("client.Disconnect()");
    pump_until([] { return false; }, 20);
    rlpy::TearDown();
  }

  std::size_t event_count() { return eval("len(events)").cast<std::size_t>(); }
  bool wait_events(std::size_t n) {
    return pump_until([&] { return event_count() >= n; });
  }
  void connect_client(const char* host = "127.0.0.1") {
    scope["host"] = host;
    run("client.Connect(host, port)");
    ASSERT_TRUE(pump_until([&] { return peer != nullptr && event_count() >= 1; }));
    ASSERT_TRUE(eval("events == [('status', True)] and client.IsConnected()").cast<bool>());
  }
  // One write that the client reads as one chunk: wait for its notification.
  void send_item(const QByteArray& bytes) {
    const std::size_t before = event_count();
    peer->write(bytes);
    peer->flush();
    ASSERT_TRUE(wait_events(before + 1));
  }

  QTcpServer server;
  QTcpSocket* peer = nullptr;
};


TEST_F(tcp_client, status_goes_up_and_down_after_disconnect_returns) {
  connect_client("localhost");  // by name: the client resolves it
  run("client.Disconnect(); after_disconnect = list(events)");
  // The down notification never comes from inside the Disconnect call.
  EXPECT_TRUE(eval("after_disconnect == [('status', True)]").cast<bool>());
  ASSERT_TRUE(wait_events(2));
  EXPECT_TRUE(eval("events[1] == ('status', False)").cast<bool>());
  EXPECT_FALSE(eval("client.IsConnected()").cast<bool>());
}

// A server that closes and one that resets the link are the same to the
// client: the link goes down, with no failure message.
TEST_F(tcp_client, peer_closing_or_resetting_reports_the_link_down) {
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "close");
    run("events.clear()");
    peer = nullptr;
    connect_client();
    if (reset)
      peer->abort();
    else
      peer->disconnectFromHost();
    ASSERT_TRUE(wait_events(2));
    EXPECT_TRUE(eval("events == [('status', True), ('status', False)]").cast<bool>());
    EXPECT_FALSE(eval("client.IsConnected()").cast<bool>());
  }
}

// A server whose backlog is full never answers: the attempt is given up with
// a failure message, as a refused one is, and no status.
TEST_F(tcp_client, server_that_never_answers_is_given_up_with_a_failure) {
  run(R"(
import socket
silent = socket.socket()
silent.bind(("127.0.0.1", 0))
silent.listen(0)
filler = socket.create_connection(silent.getsockname())  # takes the one place in its backlog
RLPy.standin.set_connect_timeout(0.2)
client.Connect("127.0.0.1", silent.getsockname()[1])
)");
  ASSERT_TRUE(wait_events(1));
  run("RLPy.standin.set_connect_timeout(10); filler.close(); silent.close()");
  EXPECT_TRUE(eval("events == [('fail', 'Connection timed out')]").cast<bool>())
      << py::str(eval("events")).cast<std::string>();
  EXPECT_FALSE(eval("client.IsConnected()").cast<bool>());
  EXPECT_EQ(eval("RLPy.standin.link()['ended_by']").cast<std::string>(),
            "the server did not answer");
}

TEST_F(tcp_client, failed_attempts_report_a_fail_message) {
  struct Case {
    const char* connect;
    const char* text;
  };
  server.close();  // nobody listens there now
  const Case cases[] = {
      {"client.Connect('127.0.0.1', port)", "refused"},
      {"client.Connect('127.0.0.1', 70000)", "70000"},
      {"client.Connect('127.0.0.1', -1)", "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connect);
    run("events.clear()");
    run(c.connect);
    ASSERT_TRUE(wait_events(1));
    EXPECT_EQ(eval("events[0][0]").cast<std::string>(), "fail");
    EXPECT_NE(eval("events[0][1]").cast<std::string>().find(c.text), std::string::npos)
        << eval("events[0][1]").cast<std::string>();
  }
  // The client still works after them.
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  scope["port"] = server.serverPort();
  run("events.clear()");
  connect_client();
}

TEST_F(tcp_client, items_are_bounded_and_handed_out_oldest_first) {
  connect_client();
  run("client.SetMaximumDataCount(3); before = RLPy.standin.link()");
  const QByteArray items[] = {"one\n", "two\n", "three\n", "four\n", "five!\n"};
  for (const QByteArray& item : items) send_item(item);
  // One notification per item, even for those dropped since.
  EXPECT_EQ(eval("events.count(('data',))").cast<int>(), 5);
  run(R"(
got = []
while True:
    try:
        size = client.GetDataSize(0)
    except IndexError:
        break
    buffer = bytearray(size)
    client.GetDataAt(0, buffer)
    got.append(bytes(buffer))
)");
  EXPECT_TRUE(eval("got == [b'three\\n', b'four\\n', b'five!\\n']").cast<bool>());
  // What it discarded is on the host's own record, for its status bar.
  run("after = RLPy.standin.link()");
  EXPECT_EQ(eval("after['items_dropped'] - before['items_dropped']").cast<int>(), 2);
  EXPECT_EQ(eval("after['bytes_dropped'] - before['bytes_dropped']").cast<int>(), 8);
}

TEST_F(tcp_client, notifications_are_never_reentrant) {
  connect_client();
  // The first notification writes the next item and runs the event loop
  // while the item arrives; its notification must wait until this one ends.
  scope["send_more"] = py::cpp_function([this] {
    peer->write("second\n");
    peer->flush();
  });
  run(R"(
depth = [0]
nested = []
def on_data():
    depth[0] += 1
    nested.append(depth[0])
    if len(nested) == 1:
        send_more()
        RLPy.standin.process_events(200)
    depth[0] -= 1
)");
  send_item("first\n");
  ASSERT_TRUE(wait_events(3));
  EXPECT_TRUE(eval("nested == [1, 1]").cast<bool>());
}

TEST_F(tcp_client, raising_callback_is_reported_and_the_client_keeps_working) {
  connect_client();
  run(R"(
import io, sys
captured = io.StringIO()
real_stderr, sys.stderr = sys.stderr, captured
def on_data():
    if events.count(('data',)) == 1:
        raise ValueError("broken handler")
)");
  send_item("a\n");
  send_item("b\n");
  run("sys.stderr = real_stderr");
  const std::string err = eval("captured.getvalue()").cast<std::string>();
  EXPECT_NE(err.find("Traceback"), std::string::npos) << err;
  EXPECT_NE(err.find("ValueError: broken handler"), std::string::npos) << err;
  EXPECT_EQ(eval("events.count(('data',))").cast<int>(), 2);
}

// Data is handed over from inside the socket's own signal: a callback that
// lets its client go there must end the link without touching freed memory.
TEST_F(tcp_client, a_client_let_go_in_its_own_callback_ends_the_link) {
  connect_client();
  run(R"(
def on_data():
    global client
    client = None
)");
  send_item("a\n");
  ASSERT_TRUE(pump_until([&] { return peer->state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_EQ(eval("events.count(('data',))").cast<int>(), 1);
  run("client = RLPy.RTcpClient()");  // for the fixture's own Disconnect
}

TEST_F(tcp_client, get_data_at_checks_its_buffer) {
  connect_client();
  send_item("12345");
  struct Case {
    const char* call;
    const char* error;
  };
  const Case cases[] = {
      {"client.GetDataAt(0, bytearray(2))", "ValueError"},
      {"client.GetDataAt(0, bytes(5))", "BufferError"},
      {"client.GetDataAt(1, bytearray(5))", "IndexError"},
      {"client.GetDataSize(-1)", "IndexError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(error_of(c.call), c.error);
  }
  EXPECT_EQ(eval("client.GetDataSize(0)").cast<int>(), 5);
}

// A backlog that a slow callback works through after the server closed: the
// client says it is connected until the down notice is delivered, so the
// plug-in's button and IsConnected() never disagree.
TEST_F(tcp_client, connected_until_the_down_notice_is_delivered) {
  connect_client();
  run(R"(
import time
seen_connected = []
def on_data():
    seen_connected.append(client.IsConnected())
    time.sleep(0.01)
)");
  peer->write(QByteArray(8 * 32 * 1024, 'x'));  // several items
  peer->flush();
  peer->disconnectFromHost();
  ASSERT_TRUE(pump_until([&] { return eval("events[-1] == ('status', False)").cast<bool>(); }));
  EXPECT_GT(eval("len(seen_connected)").cast<int>(), 1);
  EXPECT_TRUE(eval("all(seen_connected)").cast<bool>());
  EXPECT_FALSE(eval("client.IsConnected()").cast<bool>());
}

// A new connect made while the old link's data still waits: none of it is
// handed out after the connect, but the old link's end is still told.
TEST_F(tcp_client, old_links_items_never_follow_a_new_connect) {
  connect_client();
  run(R"(
def on_data():
    if events.count(('data',)) == 1:
        client.Connect('127.0.0.1', port)
)");
  QTcpSocket* old_peer = peer;
  old_peer->write(QByteArray(8 * 32 * 1024, 'x'));
  old_peer->flush();
  ASSERT_TRUE(pump_until([&] { return eval("events[-1] == ('status', True)").cast<bool>() &&
                                      event_count() > 2; }));
  pump_until([] { return false; }, 100);
  EXPECT_TRUE(eval("events == [('status', True), ('data',), ('status', False), ('status', True)]")
                  .cast<bool>())
      << py::str(eval("events")).cast<std::string>();
  EXPECT_NE(peer, old_peer) << "the new link is up";
}

}  // namespace
