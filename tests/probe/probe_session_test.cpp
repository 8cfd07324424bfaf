// The probe in-process against a server that writes chosen lines and closes:
// what it reports for each line, its summary and its exit status.
#include "probe/probe_session.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <optional>

#include "hang_bound.h"

namespace orvinta::probe {
namespace {

// A comma goes before every value but the first, so numbers(3) gives "0,0,0". The value is pasted
// as it stands, which lets a caller pass a quoted string to make a wrong type.
std::string numbers(int count, const std::string& value = "0") {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? "," : "") + value;
  return out;
}

std::string body(const std::string& values) {
  return R"({"type":"body","values":[)" + values + "]}\n";
}

// `exit_code` stays empty until the session reports that it finished. A run that hangs thus
// compares unequal to any status, rather than looking like status 0.
struct ProbeRun {
  std::vector<std::string> out;
  std::optional<int> exit_code;
};

// Serves `stream` to the first client, in one write, then closes.
ProbeRun probe_against(const std::string& stream, bool json = false) {
  // Server and probe share this thread, so neither moves unless the loop below processes events.
  // The server must be listening before its port is read for the session's options.
  QTcpServer server;
  EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    QTcpSocket* client = server.nextPendingConnection();
    client->write(stream.data(), static_cast<qint64>(stream.size()));
    // Qt closes the socket only after the pending bytes are written, so the whole stream still
    // reaches the probe.
    client->disconnectFromHost();
  });
  ProbeRun run;
  ProbeReport report(json, [&](const QString& line) { run.out.push_back(line.toStdString()); });
  ProbeSession session({"127.0.0.1", server.serverPort(), std::nullopt, json}, report);
  // Connected before start(), so that even an immediate finish is recorded.
  QObject::connect(&session, &ProbeSession::finished, [&](int code) { run.exit_code = code; });
  session.start();
  QElapsedTimer clock;
  clock.start();
  // Ends at the session's finish or at the bound, whichever comes first; each turn waits at most 5
  // ms for events.
  while (!run.exit_code && clock.elapsed() < kHangBoundMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return run;
}

// The whole line must be equal, leading spaces included; a part of it is not enough.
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
  // The excerpt holds 80 characters: 25 up to and including the opening bracket, then the first 55
  // of the numbers.
  EXPECT_TRUE(has_line(run, "  > {\"type\":\"body\",\"values\":[" + numbers(353).substr(0, 55)));
  // Looked up by its prefix, so the test does not depend on which lines stand around the summary.
  const auto summary = std::find_if(run.out.begin(), run.out.end(), [](const auto& line) {
    return line.rfind("summary: ", 0) == 0;
  });
  ASSERT_NE(summary, run.out.end());
  // The cut last line is line 8: the summary counts it.
  EXPECT_NE(summary->find(" s, 8 lines, 1 body frames, 0 face frames, 6 dropped"),
            std::string::npos)
      << *summary;
  EXPECT_TRUE(has_line(run, "       2  353 values, 354 expected"));
}

TEST(probe_session, clean_stream_exits_zero) {
  // Ends in CR LF, and 52 values are the most a face frame may hold. With the blank line between
  // the two face frames the stream has 4 lines, and neither the carriage return nor the blank line
  // counts as a drop.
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
  // Three ways to deliver nothing: an orderly close, a reset, and a link left open. The last ends
  // only through the session's time limit of 0.5 seconds.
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
    ProbeSession session({"127.0.0.1", server.serverPort(), 0.5, false}, report);
    QObject::connect(&session, &ProbeSession::finished, [&](int code) { exit_code = code; });
    session.start();
    QElapsedTimer clock;
    clock.start();
    // Far above the 0.5 second limit, so a slow machine does not fail the test. On a hang
    // `exit_code` stays empty and the comparison below fails.
    while (!exit_code && clock.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(exit_code, kNoFrames);
    EXPECT_NE(std::find(out.begin(), out.end(), "  no frame arrived"), out.end());
  }
}

// The limit counts characters, not bytes: the two bytes of an accented letter stay one character.
// Tab and carriage return get their short escapes, other controls a hexadecimal one.
TEST(probe_report, excerpt_shows_eighty_characters_with_controls_escaped) {
  const struct {
    std::string text;
    std::string excerpt;
  } cases[] = {
      {std::string(100, 'a'), std::string(80, 'a')},
      {"a\tb\r", "a\\tb\\r"},
      {"\x01z", "\\x01z"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"w\xe9!", "w\xef\xbf\xbd!"},  // not UTF-8: the replacement character
      {"\xef\xbb\xbf{", "\\uFEFF{"},     // a byte-order mark shows
  };
  for (const auto& c : cases) EXPECT_EQ(line_excerpt(c.text).toStdString(), c.excerpt) << c.text;
}

TEST(probe_options, reads_the_address_and_refuses_bad_values) {
  const auto ok = read_probe_options({"probe", "localhost:8765", "--seconds", "2.5", "--json"});
  ASSERT_TRUE(std::holds_alternative<ProbeOptions>(ok));
  const auto& o = std::get<ProbeOptions>(ok);
  EXPECT_EQ(o.host, "localhost");
  EXPECT_EQ(o.port, 8765);
  EXPECT_EQ(o.seconds, 2.5);
  EXPECT_TRUE(o.json);
  // Ports must lie in 1 to 65535, so 0 and 70000 are refused like a missing port. `message` need
  // only occur somewhere in the refusal, enough to show that it names the argument at fault.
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
