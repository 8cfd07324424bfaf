// The probe in-process against a server that writes chosen lines and closes:
// what it reports for each line, its summary and its exit status.
#include "probe/probe_session.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "core/skeleton_tables.h"
#include "hang_bound.h"
#include "sample_frames.h"

namespace orvinta::probe {
namespace {

// Joins count copies of value with commas, as JSON array items: numbers(3, "50") gives 50,50,50.
// The text goes in as it is, so a value with its own quotes makes JSON strings.
std::string numbers(int count, const std::string& value = "0") {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? "," : "") + value;
  return out;
}

std::string body(const std::string& values) {
  return R"({"type":"body","values":[)" + values + "]}\n";
}

// What one probe said and how it ended; exit_code stays empty if the run did not finish within the
// bound, which fails the callers' checks of the status.
struct ProbeRun {
  std::vector<std::string> out;
  std::optional<int> exit_code;
};

// Server and probe share this thread, so waiting has to run the event loop or neither would move.
// The condition is asked once more at the end, so one that acts as well as asks runs an extra
// time.
bool wait_for(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < kHangBoundMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

// Serves `writes` to the first client, one write each, then closes.
ProbeRun probe_against(const std::vector<std::string>& writes, bool json = false,
                       bool strict = false) {
  QTcpServer server;
  EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    QTcpSocket* client = server.nextPendingConnection();
    for (const auto& bytes : writes) {
      client->write(bytes.data(), static_cast<qint64>(bytes.size()));
      // Flushing hands each piece to the socket at once; otherwise the pieces could wait in Qt's
      // buffer and go out joined.
      client->flush();
    }
    // Qt closes only after the bytes still waiting are written, so the probe gets the whole
    // stream.
    client->disconnectFromHost();
  });
  // Declared before the report and the session, whose callbacks write to it, so that it outlives
  // both.
  ProbeRun run;
  ProbeReport report(json, [&](const QString& line) { run.out.push_back(line.toStdString()); });
  ProbeSession session({"127.0.0.1", server.serverPort(), std::nullopt, json, strict}, report);
  QObject::connect(&session, &ProbeSession::finished, [&](int code) { run.exit_code = code; });
  session.start();
  wait_for([&] { return run.exit_code.has_value(); });
  return run;
}

// Shorthand for a stream sent in a single write; a strict run needs the list form.
ProbeRun probe_against(const std::string& stream, bool json = false) {
  return probe_against(std::vector<std::string>{stream}, json);
}

// A server that keeps the link open until told: what the probe says meanwhile.
class OpenServer {
 public:
  explicit OpenServer(bool strict = false) {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    session_ = std::make_unique<ProbeSession>(
        ProbeOptions{"127.0.0.1", server_.serverPort(), std::nullopt, false, strict}, report_);
    QObject::connect(session_.get(), &ProbeSession::finished,
                     [this](int code) { exit_code = code; });
    session_->start();
    // The constructor waits for the link, so that write() has a peer; from then on the probe moves
    // only while a test runs the event loop through wait_for.
    EXPECT_TRUE(wait_for([&] { return server_.hasPendingConnections(); }));
    peer_ = server_.nextPendingConnection();
  }
  void write(const std::string& bytes) {
    peer_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    peer_->flush();
  }
  bool says(const std::string& start) const {
    return std::any_of(out.begin(), out.end(),
                       [&](const std::string& line) { return line.rfind(start, 0) == 0; });
  }
  bool open() const { return peer_->state() == QAbstractSocket::ConnectedState && !exit_code; }
  void close() {
    peer_->disconnectFromHost();
    // Waits for the probe to end, so that a test may read exit_code and the last lines right
    // after.
    EXPECT_TRUE(wait_for([&] { return exit_code.has_value(); }));
  }

  std::vector<std::string> out;
  std::optional<int> exit_code;

 private:
  // The order matters: session_ comes last and is destroyed first, while the report and the server
  // it works with still exist; out stands above them for the report's callback.
  QTcpServer server_;
  QTcpSocket* peer_ = nullptr;
  ProbeReport report_{false, [this](const QString& line) { out.push_back(line.toStdString()); }};
  std::unique_ptr<ProbeSession> session_;
};

bool has_line(const ProbeRun& run, const std::string& text) {
  return std::find(run.out.begin(), run.out.end(), text) != run.out.end();
}

TEST(probe_session, reports_each_reason_once_with_its_first_line) {
  const std::string stream = body(numbers(354)) + body(numbers(353)) + "\n" + body(numbers(353)) +
                             body(numbers(354, "\"1\"")) + R"({"type":"bs","values":[)" +
                             numbers(53) + "]}\n" +
                             R"({"type":"bs"})"
                             "\n" +
                             R"({"type":"bs","values":[1,2)";
  const ProbeRun run = probe_against(stream);
  ASSERT_EQ(run.exit_code, kDropped);
  const std::vector<std::string> expected_drops = {
      "dropped line 2: 353 values, 354 expected",
      "dropped line 5: not a number at index 0 (hips, position x)",
      "dropped line 6: 53 values, at most 52 expected",
      "dropped line 7: no \"values\"",
      "dropped line 8: no line feed before the link closed",
  };
  std::vector<std::string> drops;
  for (const auto& line : run.out)
    if (line.rfind("dropped ", 0) == 0) drops.push_back(line);
  EXPECT_EQ(drops, expected_drops);
  // The excerpt ends at 80 characters: 25 up to the bracket and 55 of the values.
  EXPECT_TRUE(has_line(run, "  > {\"type\":\"body\",\"values\":[" + numbers(353).substr(0, 55)));
  const auto summary = std::find_if(run.out.begin(), run.out.end(), [](const auto& line) {
    return line.rfind("summary: ", 0) == 0;
  });
  ASSERT_NE(summary, run.out.end());
  // The cut last line is line 8: the summary counts it.
  EXPECT_NE(summary->find(" s, 8 lines, 1 body frames, 0 face frames, 6 dropped"),
            std::string::npos)
      << *summary;
  EXPECT_TRUE(has_line(run, "       2  353 values, 354 expected"));
  // A missing line also fails here, since find_if then gives end(), which is not before the
  // summary.
  EXPECT_LT(std::find_if(run.out.begin(), run.out.end(),
                         [](const auto& line) {
                           return line.rfind("the server closed the link after ", 0) == 0;
                         }),
            summary)
      << "the close is told before the summary";
}

TEST(probe_session, clean_stream_exits_zero) {
  // The carriage return before the line feed must not spoil the frame, and the blank line adds to
  // the count without being a drop: four lines, three frames.
  const std::string face = R"({"type":"bs","values":[)" + numbers(52, "50") + "]}\r\n";
  const ProbeRun run = probe_against(body(numbers(354)) + face + "\n" + face, true);
  ASSERT_EQ(run.exit_code, kClean);
  ASSERT_FALSE(run.out.empty());
  const std::string& summary = run.out.back();
  for (const char* part : {R"("event":"summary")", R"("body_frames":1)", R"("face_frames":2)",
                           R"("dropped_lines":0)", R"("lines":4)", R"("exit_code":0)"})
    EXPECT_NE(summary.find(part), std::string::npos) << part << " in " << summary;
}

// A server that never writes must not pass a server's CI as clean.
TEST(probe_session, no_frame_at_all_has_its_own_exit_status) {
  enum class Server { Closes, Resets, StaysSilent };
  for (const Server kind : {Server::Closes, Server::Resets, Server::StaysSilent}) {
    SCOPED_TRACE(static_cast<int>(kind));
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
      QTcpSocket* client = server.nextPendingConnection();
      if (kind == Server::Closes) client->disconnectFromHost();
      if (kind == Server::Resets) client->abort();
    });
    std::optional<int> exit_code;
    std::vector<std::string> out;
    ProbeReport report(false, [&](const QString& line) { out.push_back(line.toStdString()); });
    // The half second ends the run against the silent server, which never closes; in the other
    // cases the close can come first.
    ProbeSession session({"127.0.0.1", server.serverPort(), 0.5, false, false}, report);
    QObject::connect(&session, &ProbeSession::finished, [&](int code) { exit_code = code; });
    session.start();
    QElapsedTimer clock;
    clock.start();
    while (!exit_code && clock.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(exit_code, kNoFrames);
    EXPECT_NE(std::find(out.begin(), out.end(), "  no frame arrived"), out.end());
  }
}

// The probe reads the link itself and loses nothing: a bad line written in
// pieces reads as it does in one write.
TEST(probe_session, bad_line_in_pieces_reads_as_in_one_write) {
  const std::string bad = R"({"type":"body","values":[1,2,})";
  // Cut 0 leaves the first write empty, so the line comes whole, as the case to compare with; 10
  // splits it inside, and bad.size() leaves only the line feed for the second write.
  for (const std::size_t cut : {std::size_t{0}, std::size_t{10}, bad.size()}) {
    SCOPED_TRACE(cut);
    std::vector<std::string> writes{bad.substr(0, cut), bad.substr(cut) + "\n", body(numbers(354))};
    const ProbeRun run = probe_against(writes);
    EXPECT_EQ(run.exit_code, kDropped);
    EXPECT_TRUE(has_line(run, "dropped line 1: not JSON"));
  }
}

// A server that never ends its lines hears of it while it still writes: the
// bytes that come without a line end are named, not taken for a stall, and
// the line is dropped once it passes the bound.
TEST(probe_session, line_without_end_is_reported_while_the_link_is_open) {
  OpenServer server(true);
  const std::string frame = body(numbers(354));
  // Two frames with their line feeds cut off, 1468 bytes, so the probe sees one line that only
  // grows.
  const std::string tick = frame.substr(0, frame.size() - 1) + frame.substr(0, frame.size() - 1);
  std::size_t sent = 0;
  // The bound is 1,048,576 bytes, so at 1468 a turn it takes over 700 turns to pass it. Writing
  // bit by bit lets the probe read and report in between.
  EXPECT_TRUE(wait_for([&] {
    server.write(tick);
    sent += tick.size();
    return server.says("receiving ") && sent > (1u << 20) + tick.size() &&
           server.says("dropped line 1: line over 1 MiB");
  }));
  EXPECT_TRUE(server.open());
  // The line feed at last ends the long line, so the frame after it stands on a line of its own.
  server.write("\n" + frame);
  server.close();
  EXPECT_EQ(server.exit_code, kDropped);
  EXPECT_EQ(std::count_if(server.out.begin(), server.out.end(),
                          [](const std::string& line) { return line.rfind("dropped", 0) == 0; }),
            1);
  const QRegularExpression receiving("^receiving \\d+(\\.\\d)? [KM]B without a line end$");
  for (const auto& line : server.out) {
    if (line.rfind("receiving ", 0) == 0) {
      EXPECT_TRUE(receiving.match(QString::fromStdString(line)).hasMatch()) << line;
    }
    EXPECT_EQ(line.find("stall"), std::string::npos) << line;
    EXPECT_EQ(line.find("no frame"), std::string::npos) << line;
  }
}

// The stall is told while the link stays open, not once frames come again.
TEST(probe_session, stall_is_warned_while_the_link_is_open) {
  OpenServer server(true);
  // A good frame comes first, so that the silence after it is a stall and not a link that never
  // sent a frame.
  server.write(body(numbers(354)));
  EXPECT_TRUE(wait_for([&] { return server.says("warning (stall): "); }));
  EXPECT_TRUE(server.open());
  // The seconds it names depend on how busy the machine is.
  EXPECT_TRUE(std::any_of(server.out.begin(), server.out.end(), [](const std::string& line) {
    return line.rfind("  > no frame for ", 0) == 0 &&
           line.find(" s; the link is still open") != std::string::npos;
  }));
  server.close();
  EXPECT_EQ(server.exit_code, kWarned);
}

// --strict fails every stream that gave a warning; without it, only drops fail.
// (A rate needs the machine's own pace: the lint's tests hold that warning.)
TEST(probe_session, strict_fails_each_warning) {
  using samples::frame_line;
  std::vector<double> t_pose(core::t_pose_data.begin(), core::t_pose_data.end());
  // Value 5 of a block is its third angle, here of bone 14; 70 degrees becomes about 1.22 in the
  // radians copy.
  t_pose[14 * core::kBlockSize + 5] = 70;  // rightarm raised
  auto radians = t_pose, metres = t_pose, wrong_order = t_pose;
  // Values 0 to 2 of a block are lengths and the rest angles, so each copy spoils only its own
  // kind. The metres copy leaves out the hips' block, whose lengths are a position and not a
  // bone's offset.
  for (std::size_t i = 0; i < t_pose.size(); ++i) {
    if (i % core::kBlockSize >= 3) radians[i] *= std::numbers::pi / 180;
    if (i >= core::kBlockSize && i % core::kBlockSize < 3) metres[i] /= 100;
  }
  std::swap_ranges(wrong_order.begin() + 3 * core::kBlockSize,
                   wrong_order.begin() + 4 * core::kBlockSize,
                   wrong_order.begin() + 30 * core::kBlockSize);
  auto repeated = [](const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += line;
    return out;
  };
  const std::string good = frame_line("body", t_pose);
  // lenient_exit is the status without --strict: a stream can be warned about and still end with
  // kClean, or lose lines as well, as with the type "face" or a byte-order mark.
  const struct {
    const char* warning;
    std::string stream;
    int lenient_exit;
  } cases[] = {
      {"radians", repeated(frame_line("body", radians), 5), kClean},
      {"t-pose-offsets", repeated(frame_line("body", wrong_order), 5), kClean},
      {"t-pose-offsets", repeated(frame_line("body", metres), 5), kClean},
      {"face-type", frame_line("face", std::vector<double>(52, 30)), kDropped},
      {"byte-order-mark", "\xEF\xBB\xBF" + good + good, kDropped},
      {"byte-order-mark", repeated("\xEF\xBB\xBF" + good, 3), kDropped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.warning);
    for (const bool strict : {false, true}) {
      const ProbeRun run = probe_against(std::vector<std::string>{c.stream}, false, strict);
      EXPECT_TRUE(std::any_of(run.out.begin(), run.out.end(), [&](const std::string& line) {
        return line.rfind(std::string("warning (") + c.warning + ")", 0) == 0;
      }));
      // Strict changes only a status that would have been kClean; a drop keeps its own.
      EXPECT_EQ(run.exit_code, strict && c.lenient_exit == kClean ? kWarned : c.lenient_exit);
    }
  }
  // The same pose without a mistake passes even when strict, so the warnings above come from the
  // mistakes alone.
  EXPECT_EQ(probe_against(std::vector<std::string>{good}, false, true).exit_code, kClean);
}

TEST(probe_report, excerpt_shows_eighty_characters_with_controls_escaped) {
  const struct {
    std::string text;
    std::string excerpt;
  } cases[] = {
      {std::string(100, 'a'), std::string(80, 'a')},
      {"a\tb\r", "a\\tb\\r"},
      {"\x01z", "\\x01z"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"w\xe9!", "w\xef\xbf\xbd!"},   // not UTF-8: the replacement character
      {"\xef\xbb\xbf{", "\\uFEFF{"},  // a byte-order mark shows
  };
  for (const auto& c : cases) EXPECT_EQ(line_excerpt(c.text).toStdString(), c.excerpt) << c.text;
}

TEST(probe_options, reads_the_address_and_refuses_bad_values) {
  // The result holds either the options or a message; the list starts with the program's name, as
  // argv does.
  const auto ok =
      read_probe_options({"probe", "localhost:8765", "--seconds", "2.5", "--json", "--strict"});
  ASSERT_TRUE(std::holds_alternative<ProbeOptions>(ok));
  const auto& o = std::get<ProbeOptions>(ok);
  EXPECT_EQ(o.host, "localhost");
  EXPECT_EQ(o.port, 8765);
  EXPECT_EQ(o.seconds, 2.5);
  EXPECT_TRUE(o.json);
  EXPECT_TRUE(o.strict);
  // Each message only has to contain the fragment. Ports 0 and 70000 lie outside 1 to 65535, and
  // :8765 has no host.
  const struct {
    QStringList args;
    const char* message;
  } bad[] = {
      {{"probe"}, "one HOST:PORT"},
      {{"probe", "localhost"}, "HOST:PORT"},
      {{"probe", "localhost:0"}, "HOST:PORT"},
      {{"probe", "localhost:70000"}, "HOST:PORT"},
      {{"probe", ":8765"}, "HOST:PORT"},
      {{"probe", "h:1", "--seconds", "-1"}, "--seconds"},
      {{"probe", "h:1", "--seconds", "x"}, "--seconds"},
      {{"probe", "h:1", "--frobnicate"}, "frobnicate"},
  };
  for (const auto& row : bad) {
    const auto result = read_probe_options(row.args);
    ASSERT_TRUE(std::holds_alternative<QString>(result)) << row.message;
    EXPECT_TRUE(std::get<QString>(result).contains(row.message))
        << std::get<QString>(result).toStdString();
  }
}

}  // namespace
}  // namespace orvinta::probe
