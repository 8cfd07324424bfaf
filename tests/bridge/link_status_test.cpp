// The panel's status line and OrvintaMoCap.link_stats, through a real
// loopback server: what the operator sees of the link, and that none of it
// reaches the log view or the console.
#include <pybind11/stl.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>
#include <fstream>
#include <set>
#include <sstream>

#include "core/link_health.h"
#include "core/skeleton_tables.h"
#include "core/stream_decoder.h"
#include "harness.h"
#include "sample_frames.h"

namespace orvinta::testing {
namespace {

std::string link_state() {
  return link_stats()["state"].cast<std::string>();
}
long stat(const char* key) {
  return link_stats()[key].cast<long>();
}

bool matches(const std::string& text, const char* pattern) {
  return QRegularExpression(QString::fromUtf8(pattern))
      .match(QString::fromStdString(text))
      .hasMatch();
}

std::string body_line(std::size_t count = core::kBodyValueCount) {
  auto values = samples::body_values();
  values.resize(count);
  return samples::frame_line("body", values);
}
std::string face_line() {
  return samples::frame_line("bs", std::vector<double>(52, 40.0));
}

class link_status : public ::testing::Test {
 protected:
  // The host's client documents item 0 only: here it raises for any other,
  // and the test fails if one was asked for.
  void SetUp() override {
    py::exec(R"(
import RLPy
other_items_asked = []
original_size, original_at = RLPy.RTcpClient.GetDataSize, RLPy.RTcpClient.GetDataAt
def only_item_zero(original):
    def call(self, index, *args):
        if index != 0:
            other_items_asked.append(index)
            raise IndexError("no such item")
        return original(self, index, *args)
    return call
RLPy.RTcpClient.GetDataSize = only_item_zero(original_size)
RLPy.RTcpClient.GetDataAt = only_item_zero(original_at)
)",
             client_scope_);
    ASSERT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    open_panel();
  }
  void TearDown() override {
    py::exec(R"(
RLPy.RTcpClient.GetDataSize, RLPy.RTcpClient.GetDataAt = original_size, original_at
)",
             client_scope_);
    EXPECT_EQ(client_scope_["other_items_asked"].cast<std::vector<long>>(), std::vector<long>{});
  }
  void connect_to(quint16 port) {
    widget<QLineEdit>("qtServerEdit").setText(QString("127.0.0.1:%1").arg(port));
    widget<QAbstractButton>("qtConnectBtn").click();
  }
  // Connects to the test's server and waits for the link to come up.
  void bring_up() {
    connect_to(server_.serverPort());
    ASSERT_TRUE(wait_until([&] { return server_.hasPendingConnections(); }));
    peer_ = server_.nextPendingConnection();
    ASSERT_TRUE(wait_until([] { return link_state() == "up"; }));
  }
  // Returns once the plug-in has taken every byte.
  void send(const std::string& bytes) { send_and_wait(*peer_, bytes); }
  // Sends a body and a face frame on every turn of the loop until `done`
  // holds. A rate the line shows then has frames in its window however late
  // the line's refresh comes on a busy machine. Returns the pairs sent.
  long stream_until(const std::function<bool()>& done) {
    long pairs = 0;
    EXPECT_TRUE(wait_until([&] {
      if (done()) return true;
      send(body_line() + face_line());
      ++pairs;
      return false;
    })) << status_line();
    return pairs;
  }

  QTcpServer server_;
  QTcpSocket* peer_ = nullptr;
  py::dict client_scope_;
};

TEST_F(link_status, refused_connection_shows_the_hosts_failure_text) {
  EXPECT_EQ(link_state(), "down");
  const quint16 closed_port = server_.serverPort();
  server_.close();
  Console console;
  const auto lines_before = log_lines();
  connect_to(closed_port);
  EXPECT_EQ(link_state(), "connecting");
  ASSERT_TRUE(wait_until([] { return link_state() == "failed"; }));
  ASSERT_TRUE(wait_until([] { return status_line_has("failed"); }));
  // The console's line is the host's failure text; the status line repeats it.
  std::string failure = console.out();
  while (!failure.empty() && failure.back() == '\n') failure.pop_back();
  ASSERT_FALSE(failure.empty());
  EXPECT_TRUE(
      status_line_has("failed: " + QString::fromStdString(failure).toHtmlEscaped().toStdString()))
      << status_line();
  EXPECT_EQ(console.out(), failure + "\n") << "the console has only the host's text";
  auto expected = lines_before;
  expected.push_back("Connect to Server:127.0.0.1 port:" + std::to_string(closed_port));
  EXPECT_EQ(log_lines(), expected);
}

TEST_F(link_status, link_up_counts_good_frames_from_zero) {
  bring_up();
  auto stats = link_stats();
  EXPECT_EQ(stats["body_frames"].cast<long>(), 0);
  EXPECT_EQ(stats["face_frames"].cast<long>(), 0);
  EXPECT_EQ(stats["dropped_lines"].cast<long>(), 0);
  EXPECT_EQ(stats["last_drop"].cast<std::string>(), "");
  EXPECT_TRUE(stats["seconds_since_frame"].is_none());
  // Up without a frame yet: amber, and the words say so.
  ASSERT_TRUE(wait_until([] { return drawn_status().state == "up"; })) << status_line();
  auto drawn = drawn_status();
  EXPECT_EQ(drawn.light, "amber");
  EXPECT_EQ(drawn.reason, "no frames");
  EXPECT_TRUE(
      matches(drawn.text, "#e0a000.* up · no frames for [0-9.]+ s · body 0 fps · face 0 fps$"))
      << drawn.text;

  const auto sent_at = std::chrono::steady_clock::now();
  send(body_line() + face_line() + body_line() + body_line() + face_line());
  stats = link_stats();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - sent_at;
  EXPECT_EQ(stats["body_frames"].cast<long>(), 3);
  EXPECT_EQ(stats["face_frames"].cast<long>(), 2);
  EXPECT_EQ(stats["dropped_lines"].cast<long>(), 0);
  // The rates count the frames of the last second: all of them, if the
  // stats were read within it, which a busy machine may not manage.
  EXPECT_LE(stats["body_fps"].cast<double>(), 3.0);
  EXPECT_LE(stats["face_fps"].cast<double>(), 2.0);
  if (elapsed.count() < core::LinkHealth::kRateWindow) {
    EXPECT_DOUBLE_EQ(stats["body_fps"].cast<double>(), 3.0);
    EXPECT_DOUBLE_EQ(stats["face_fps"].cast<double>(), 2.0);
  }
  const double since = stats["seconds_since_frame"].cast<double>();
  EXPECT_GE(since, 0.0);
  EXPECT_LE(since, elapsed.count());

  // Green while good frames arrive.
  const long pairs = stream_until([] { return drawn_status().reason == "receiving"; });
  drawn = drawn_status();
  EXPECT_EQ(drawn.light, "green");
  EXPECT_TRUE(matches(drawn.text, "#2e9d3a.* up · body [1-9][0-9]* fps · face [1-9][0-9]* fps$"))
      << drawn.text;

  // A new link starts from zero.
  widget<QAbstractButton>("qtConnectBtn").click();
  ASSERT_TRUE(wait_until([] { return link_state() == "down"; }));
  EXPECT_EQ(stat("body_frames"), 3 + pairs) << "the last link's counts stay while down";
  ASSERT_TRUE(wait_until([] { return drawn_status().state == "down"; })) << status_line();
  drawn = drawn_status();
  EXPECT_EQ(drawn.light, "grey");
  EXPECT_EQ(drawn.reason, "down");
  EXPECT_EQ(drawn.text.find("fps"), std::string::npos) << drawn.text;
  bring_up();
  EXPECT_EQ(stat("body_frames"), 0);
  EXPECT_EQ(stat("face_frames"), 0);
  EXPECT_TRUE(link_stats()["seconds_since_frame"].is_none());
}

TEST_F(link_status, bad_lines_are_counted_with_the_last_reason) {
  struct Case {
    std::string line;
    std::string reason;
  };
  std::vector<double> values = samples::body_values();
  std::string text_at_7 = "{\"type\":\"body\",\"values\":[";
  for (std::size_t i = 0; i < values.size(); ++i)
    text_at_7 += (i ? "," : "") + (i == 7 ? std::string("\"7\"") : samples::number_text(values[i]));
  text_at_7 += "]}\n";
  const Case cases[] = {
      {"{\"type\":\"body\",\"values\":[1,2\n", "not JSON"},
      {body_line(353), "353 values, 354 expected"},
      {text_at_7, "not a number at index 7 (rightupleg, position y)"},
  };
  bring_up();
  Console console;
  const auto lines_before = log_lines();
  const auto& label = widget<QLabel>("qtLinkStatus");
  const int height_before = label.height();
  send(body_line());
  long line_number = 1;
  long dropped = 0;
  for (const auto& c : cases) {
    send(c.line + face_line());
    line_number += 2;
    ++dropped;
    const std::string last = "line " + std::to_string(line_number - 1) + ": " + c.reason;
    EXPECT_EQ(link_stats()["last_drop"].cast<std::string>(), last) << c.reason;
    EXPECT_EQ(stat("dropped_lines"), dropped) << c.reason;
    EXPECT_TRUE(wait_until([&] {
      return status_line_has("dropped " + std::to_string(dropped) + " · last: " + last);
    })) << status_line();
  }
  // The longer text is elided in the line's place, whole in its tooltip.
  EXPECT_EQ(label.height(), height_before);
  EXPECT_EQ(stat("body_frames"), 1) << "a dropped line is no frame";
  EXPECT_EQ(stat("face_frames"), 3);
  EXPECT_EQ(log_lines(), lines_before);
  EXPECT_EQ(console.out(), "");
  EXPECT_EQ(console.err(), "");
}

// A device call that raises: the server's frame was sound, so the frame is
// neither good nor a bad line, and the log and console stay quiet.
TEST_F(link_status, frame_the_host_refused_counts_under_its_own_reason) {
  py::dict scope;
  py::exec(R"(
import RLPy
original = RLPy.RIBodyDevice.ProcessData
refusals = [1]
def process_data(self, *args):
    if refusals[0] > 0:
        refusals[0] -= 1
        raise RuntimeError("device is busy\nsecond line of the host's text")
    return original(self, *args)
RLPy.RIBodyDevice.ProcessData = process_data
)",
           scope);
  bring_up();
  Console console;
  const auto lines_before = log_lines();
  send(body_line() + body_line());
  py::exec("RLPy.RIBodyDevice.ProcessData = original", scope);
  EXPECT_EQ(stat("host_refused_frames"), 1);
  EXPECT_EQ(link_stats()["last_host_refusal"].cast<std::string>(),
            "line 1: host refused the frame: RuntimeError: device is busy");
  EXPECT_EQ(stat("body_frames"), 1) << "the next frame applies";
  EXPECT_EQ(stat("dropped_lines"), 0) << "not the server's fault";
  EXPECT_EQ(journal_count("RIBodyDevice.ProcessData"), 1u);
  // The body rate is 1 until the frame leaves the rate window, which a busy
  // machine may pass before the line's next refresh.
  const auto drawn = next_drawn_status();
  EXPECT_EQ(drawn.state, "up");
  EXPECT_TRUE(drawn.reason == "receiving" || drawn.reason == "no frames") << drawn.reason;
  EXPECT_EQ(drawn.light, "receiving" == drawn.reason ? "green" : "amber");
  EXPECT_TRUE(matches(drawn.text,
                      "body [01] fps · face 0 fps · host refused 1 · last: line 1: host refused "
                      "the frame: RuntimeError: device is busy$"))
      << drawn.text;
  EXPECT_EQ(log_lines(), lines_before);
  EXPECT_EQ(console.out(), "");
  EXPECT_EQ(console.err(), "");
}

// However the server's writes cut a bad line, it gets the reason it gets in
// one write: nothing was lost, so nothing says so.
TEST_F(link_status, bad_line_in_pieces_gets_its_one_write_reason) {
  std::string huge_face = R"({"type":"bs","values":[)";
  for (int i = 0; i < 200000; ++i) huge_face += (i ? ",50" : "50");
  huge_face += "]}\n";
  const struct {
    std::string line;
    std::string reason;
  } cases[] = {
      {"{\"type\":\"body\",\"values\":[1,2,}\n", "not JSON"},
      {huge_face, "200000 values, at most 65 expected"},
  };
  bring_up();
  long line_number = 0;
  for (const auto& c : cases) {
    for (const std::size_t pieces : {1, 2, 40}) {
      SCOPED_TRACE(c.reason + " in " + std::to_string(pieces));
      const std::size_t piece = (c.line.size() + pieces - 1) / pieces;
      for (std::size_t at = 0; at < c.line.size(); at += piece) send(c.line.substr(at, piece));
      send(face_line());
      line_number += 2;
      EXPECT_EQ(link_stats()["last_drop"].cast<std::string>(),
                "line " + std::to_string(line_number - 1) + ": " + c.reason);
    }
  }
  EXPECT_EQ(stat("face_frames"), 6);
}

// A server that never ends its lines is told so while the link is up, not
// when it closes; the line feed that comes at last starts clean.
TEST_F(link_status, line_without_end_is_counted_once_it_passes_the_bound) {
  bring_up();
  const std::string body = body_line(), face = face_line();
  const std::string tick = body.substr(0, body.size() - 1) + face.substr(0, face.size() - 1);
  // The line's first frame may give a frame, if an item ends right after it;
  // the bound then counts from there.
  std::size_t sent = 0;
  while (stat("dropped_lines") == 0 &&
         sent <= core::StreamDecoder::kMaxPartialLine + 2 * tick.size()) {
    send(tick);
    sent += tick.size();
  }
  EXPECT_GT(sent, core::StreamDecoder::kMaxPartialLine);
  EXPECT_EQ(stat("dropped_lines"), 1);
  EXPECT_EQ(link_stats()["last_drop"].cast<std::string>(), "line 1: line over 1 MiB");
  EXPECT_EQ(link_state(), "up");
  EXPECT_TRUE(wait_until([] {
    return status_line_has("dropped 1 · last: line 1: line over 1 MiB");
  })) << status_line();
  const long frames = stat("body_frames");
  send(tick + tick + "\n" + body);
  EXPECT_EQ(stat("dropped_lines"), 1);
  EXPECT_EQ(stat("body_frames"), frames + 1);
}

// Bytes that keep coming with no line end are named as such, not as a
// silent stream; the words go once a line end comes.
TEST_F(link_status, bytes_without_a_line_end_are_named_as_such) {
  bring_up();
  send(R"({"type":"body","values":[1)");
  std::string more;
  for (int i = 0; i < 2000; ++i) more += ",1";
  EXPECT_TRUE(wait_until([&] {
    send(more);
    return drawn_status().reason == "no line end";
  })) << status_line();
  const auto drawn = drawn_status();
  EXPECT_EQ(drawn.light, "amber");
  EXPECT_TRUE(matches(drawn.text,
                      "#e0a000.* up · receiving [0-9.]+ [KM]B without a line end · "
                      "body 0 fps · face 0 fps"))
      << drawn.text;
  EXPECT_GT(link_stats()["seconds_since_frame"].is_none() ? 1 : 0, 0) << "no frame came";
  send("]}\n");
  EXPECT_TRUE(wait_until([] { return drawn_status().reason != "no line end"; })) << status_line();
}

// A frame whose end never came gives way to the whole frame that the next
// item begins with; halves of two frames that make one line of sound JSON
// are the server's wrong line, whatever the host may have lost between them.
TEST_F(link_status, frame_after_a_cut_one_applies_and_halves_that_join_are_one_line) {
  bring_up();
  const std::string first = body_line(), second = body_line();
  send(first.substr(0, first.size() / 2));
  send(second);
  EXPECT_EQ(stat("body_frames"), 1);
  EXPECT_EQ(stat("dropped_lines"), 1);
  EXPECT_EQ(link_stats()["last_drop"].cast<std::string>(), "line 1: cut off: its end never came");
  send(first.substr(0, first.size() / 2));  // ends inside the values
  send(second.substr(second.size() / 2 + 7));
  EXPECT_EQ(stat("body_frames"), 1);
  EXPECT_EQ(stat("dropped_lines"), 2);
  const std::string joined = link_stats()["last_drop"].cast<std::string>();
  EXPECT_EQ(joined.rfind("line 2: ", 0), 0u) << joined;
  EXPECT_NE(joined.find(" values, 354 expected"), std::string::npos) << joined;
}

// The line the link's end cut off is the one drop, under the probe's reason,
// whether the server closed or reset the link; the plug-in then connects
// again by itself, and the next link counts from zero.
TEST_F(link_status, line_cut_by_the_links_end_is_counted) {
  bring_up();
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "close");
    const std::string line = body_line();
    send(body_line() + line.substr(0, line.size() / 2));
    EXPECT_EQ(stat("dropped_lines"), 0) << "the line may still be finished";
    if (reset)
      peer_->abort();
    else
      peer_->disconnectFromHost();
    ASSERT_TRUE(wait_until([] { return link_state() != "up"; }));
    EXPECT_EQ(stat("dropped_lines"), 1);
    EXPECT_EQ(link_stats()["last_drop"].cast<std::string>(),
              "line 2: no line feed before the link closed");
    EXPECT_EQ(stat("body_frames"), 1);
    EXPECT_TRUE(wait_until([] {
      return status_line_has(
          "last link · dropped 1 · last: line 2: no line feed before the link closed");
    })) << status_line();
    ASSERT_TRUE(wait_until([&] { return server_.hasPendingConnections(); }));
    peer_ = server_.nextPendingConnection();
    ASSERT_TRUE(wait_until([] { return link_state() == "up"; }));
    EXPECT_EQ(stat("dropped_lines"), 0);
  }
}

// The keys the protocol document lists are the keys a script gets.
TEST(link_stats, keys_are_those_the_protocol_document_lists) {
  std::ifstream in(std::string(ORVINTA_SOURCE_DIR) + "/docs/protocol.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string doc = text.str();
  const auto begin = doc.find("<!-- begin link-stats-keys -->"),
             end = doc.find("<!-- end link-stats-keys -->");
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  std::set<std::string> documented;
  std::istringstream rows(doc.substr(begin, end - begin));
  for (std::string row; std::getline(rows, row);)
    if (row.rfind("| `", 0) == 0) documented.insert(row.substr(3, row.find('`', 3) - 3));
  open_panel();
  std::set<std::string> keys;
  for (const auto& item : link_stats()) keys.insert(py::str(item.first).cast<std::string>());
  EXPECT_EQ(keys, documented);
}

// Amber with words while the link is up and no good frame came within the
// last second, and for a stream whose every line is dropped.
TEST_F(link_status, every_line_dropped_is_amber_and_says_so) {
  bring_up();
  const std::string marked = "\xEF\xBB\xBF" + body_line();
  // Marked lines on every turn: the drops are recent however late the refresh.
  EXPECT_TRUE(wait_until([&] {
    send(marked);
    return status_line_has("#e0a000") && status_line_has("up · every line dropped · ") &&
           status_line_has(" · last: line ") && status_line_has(": not JSON");
  })) << status_line();
  EXPECT_EQ(stat("body_frames"), 0);
  stream_until([] { return status_line_has("#2e9d3a"); });  // good frames again: green
  EXPECT_FALSE(status_line_has("every line dropped")) << status_line();
}

TEST_F(link_status, silent_stream_says_so_while_up) {
  bring_up();
  ASSERT_TRUE(wait_until([] { return status_line_has("no frames for"); })) << status_line();
  EXPECT_TRUE(status_line_has("#e0a000")) << status_line();
  EXPECT_TRUE(link_stats()["seconds_since_frame"].is_none()) << "no frame came yet";
  stream_until([] { return !status_line_has("no frames for"); });
  ASSERT_TRUE(wait_until([] { return status_line_has("no frames for"); })) << status_line();
  EXPECT_GT(link_stats()["seconds_since_frame"].cast<double>(), 1.0);
  EXPECT_TRUE(status_line_has("#e0a000")) << status_line();
  ASSERT_TRUE(wait_until([] { return status_line_has("body 0 fps"); })) << status_line();

  peer_->close();
  ASSERT_TRUE(wait_until([] { return link_state() != "up"; }));
  ASSERT_TRUE(wait_until([] { return !status_line_has("no frames for"); })) << status_line();
}

}  // namespace
}  // namespace orvinta::testing
