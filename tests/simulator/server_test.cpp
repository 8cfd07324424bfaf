/*
 * Runs the capture server against real loopback sockets and compares what clients read with what
 * the server reports as sent. Server keeps a CaptureServer on the test's own event loop, so
 * serving goes on only while a wait function processes events; its hook fills `sent`, and
 * StreamClient collects the bytes that arrive. A closed link and a finished run are separate
 * events, and tests wait for the ones they rely on. Where BackgroundServer is used, the serving
 * happens on another thread instead.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "frame_checks.h"
#include "simulator/background_server.h"
#include "simulator/capture_server.h"
#include "simulator/recorded_stream.h"
#include "simulator/source_factory.h"
#include "stream_client.h"

namespace orvinta::sim {
namespace {

using testing::StreamClient;
using testing::wait_until;

// One call of the frame hook. The text is copied because the hook receives only a string_view,
// which owns nothing.
struct SentLine {
  std::uint64_t seq;
  LineKind kind;
  std::string line;
};

// A server on an ephemeral loopback port, on the test's event loop.
struct Server {
  explicit Server(SimOptions o) : options(std::move(o)) {
    // Port 0 lets the system choose a free port, so a test must ask port() for the real one;
    // options.port stays 0.
    options.port = 0;
    auto factory = make_source_factory(options);
    // ADD_FAILURE records the reason but does not stop the constructor. The std::get below then
    // throws std::bad_variant_access, so no server is built from a failed factory.
    if (auto* error = std::get_if<std::string>(&factory)) ADD_FAILURE() << *error;
    server = std::make_unique<CaptureServer>(options, std::get<SourceFactory>(factory));
    // This hook and the finished handler both capture `this`, so a Server has to stay at the
    // address where it was constructed.
    server->set_frame_hook([this](std::uint64_t seq, LineKind kind, std::string_view line) {
      sent.push_back({seq, kind, std::string(line)});
    });
    QObject::connect(server.get(), &CaptureServer::finished, [this] { finished = true; });
    QString error;
    EXPECT_TRUE(server->listen(&error)) << error.toStdString();
  }

  std::uint16_t port() const { return server->port(); }

  SimOptions options;
  std::unique_ptr<CaptureServer> server;
  std::vector<SentLine> sent;
  bool finished = false;
};

// Without pacing a run is over as soon as its frame budget is sent, which keeps the tests short.
SimOptions fast(std::uint64_t frames) {
  SimOptions o;
  o.full_speed = true;
  o.frames = frames;
  return o;
}

TEST(capture_server, sends_the_frame_budget_then_closes_and_finishes) {
  Server s(fast(25));
  StreamClient client(s.port());
  ASSERT_TRUE(client.wait_closed());
  ASSERT_TRUE(wait_until([&] { return s.finished; }));
  const auto lines = client.lines();
  ASSERT_EQ(lines.size(), 25u);
  ASSERT_EQ(s.sent.size(), 25u);
  int bodies = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(s.sent[i].seq, i);
    EXPECT_EQ(s.sent[i].line, lines[i]);
    const auto frame = testing::parse_frame(lines[i]);
    ASSERT_TRUE(frame.ok);
    const bool body = s.sent[i].kind == core::FrameKind::Body;
    bodies += body;
    EXPECT_EQ(frame.type, body ? "body" : "bs");
    EXPECT_EQ(frame.values.size(), body ? 354u : 52u);
  }
  // With 25 frames the bodies take the even positions 0, 2, up to 24, which makes 13 and leaves 12
  // faces.
  EXPECT_EQ(bodies, 13);  // equal rates alternate, body first
  EXPECT_EQ(s.server->totals().frames, 25u);
}

TEST(capture_server, a_rate_of_zero_turns_a_kind_off) {
  SimOptions o = fast(6);
  o.face_rate = 0;
  Server s(o);
  StreamClient client(s.port());
  ASSERT_TRUE(client.wait_closed());
  for (const SentLine& line : s.sent) EXPECT_EQ(line.kind, core::FrameKind::Body);
}

TEST(capture_server, every_client_gets_the_stream_from_its_start) {
  SimOptions o;
  o.frames = 10;  // paced, so the second client joins while the first is served
  Server s(o);
  StreamClient first(s.port());
  // The first chunk proves that the first client is already being served. If both shared one
  // position in the stream, the second would miss the opening lines and the comparison below would
  // fail.
  ASSERT_TRUE(wait_until([&] { return !first.chunks().empty(); }));
  StreamClient second(s.port());
  ASSERT_TRUE(first.wait_closed());
  ASSERT_TRUE(second.wait_closed());
  EXPECT_EQ(first.lines(), second.lines());
  EXPECT_EQ(first.lines().size(), 10u);
}

// Every frame goes out in pieces and still arrives whole. How the reader's
// reads cut the stream is the system's business (a busy reader gets pieces
// merged), so that count is reported, not held to a figure.
TEST(capture_server, split_fault_writes_every_frame_in_pieces) {
  SimOptions o = fast(20);
  o.port = 0;
  o.faults.split = 1.0;
  std::string error;
  auto server = BackgroundServer::start(o, {}, &error);
  ASSERT_TRUE(server) << error;
  StreamClient client(server->port());
  ASSERT_TRUE(client.wait_closed());
  server->stop();
  EXPECT_EQ(server->totals().lines_split, 20u);

  const std::vector<std::size_t> boundaries = client.read_boundaries();
  const std::string all = client.bytes();
  int cut = 0;
  std::size_t start = 0;
  // A line occupies the bytes from start to its line feed at end, so a read boundary cuts it when
  // start < b <= end. In "ab\ncd\n" the second line has start 3 and end 5: boundaries 4 and 5 cut
  // it, 3 and 6 fall between lines.
  for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
    cut += std::any_of(boundaries.begin(), boundaries.end(),
                       [&](std::size_t b) { return b > start && b <= end; });
  ::testing::Test::RecordProperty("frames_read_cut", cut);
  const auto lines = client.lines();
  ASSERT_EQ(lines.size(), 20u);
  for (const std::string& line : lines) EXPECT_TRUE(testing::parse_frame(line).ok) << line;
}

TEST(capture_server, without_the_split_fault_no_line_is_split) {
  Server s(fast(20));
  StreamClient client(s.port());
  ASSERT_TRUE(client.wait_closed());
  ASSERT_TRUE(wait_until([&] { return s.finished; }));
  EXPECT_EQ(s.server->totals().lines_split, 0u);
  EXPECT_EQ(client.lines().size(), 20u);
}

TEST(capture_server, bad_line_faults_come_between_whole_frames) {
  SimOptions o = fast(8);
  o.faults.malformed = 1.0;
  o.faults.bad_utf8 = 1.0;
  Server s(o);
  StreamClient client(s.port());
  ASSERT_TRUE(client.wait_closed());
  const auto lines = client.lines();
  // 8 frames with two fault lines before each make 8 * 3 = 24 lines.
  ASSERT_EQ(lines.size(), 24u);  // each frame after one line of each fault
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The lines repeat in threes: malformed, bad UTF-8, then the frame. For the frame, the
    // expected kind comes from the received text itself, so the check that counts there is that
    // the hook reported the same kind.
    const LineKind expected = i % 3 == 0   ? FaultLine::Malformed
                              : i % 3 == 1 ? FaultLine::BadUtf8
                                           : classify_line(lines[i]);
    EXPECT_EQ(s.sent[i].kind, expected) << i;
    EXPECT_EQ(classify_line(lines[i]), expected) << lines[i];
    // Fault lines take sequence numbers like frames do, so seq matches the position in the stream
    // without gaps.
    EXPECT_EQ(s.sent[i].seq, i);
  }
}

// Every frame behind a byte-order mark: each line is one a receiver drops.
TEST(capture_server, byte_order_mark_fault_marks_every_frame) {
  SimOptions o = fast(6);
  o.faults.byte_order_mark = 1.0;
  Server s(o);
  StreamClient client(s.port());
  ASSERT_TRUE(client.wait_closed());
  const auto lines = client.lines();
  ASSERT_EQ(lines.size(), 6u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // rfind with position 0 can match only at the very start, which makes it a prefix test. The
    // mark is three bytes long, hence substr(3) below to reach the JSON.
    EXPECT_EQ(lines[i].rfind("\xEF\xBB\xBF{", 0), 0u) << lines[i];
    EXPECT_EQ(s.sent[i].kind, FaultLine::Malformed) << i;
    EXPECT_TRUE(testing::parse_frame(lines[i].substr(3)).ok) << "a whole frame behind the mark";
  }
}

TEST(capture_server, drop_fault_closes_each_link_and_keeps_serving) {
  SimOptions o;
  o.full_speed = true;
  // No frame budget is set here, so only the drop ends a link. The limit counts anew per
  // connection: the second client gets its own 5 lines, and the run itself does not finish.
  o.faults.drop_after = 5;
  Server s(o);
  StreamClient first(s.port());
  ASSERT_TRUE(first.wait_closed());
  EXPECT_EQ(first.lines().size(), 5u);
  StreamClient second(s.port());
  ASSERT_TRUE(second.wait_closed());
  EXPECT_EQ(second.lines().size(), 5u);
  EXPECT_FALSE(s.finished);
}

TEST(capture_server, recording_replays_to_the_same_stream) {
  QTemporaryDir dir;
  const QString path = dir.filePath("take.jsonl");
  SimOptions o = fast(30);
  o.record_path = path;
  o.faults.malformed = 0.2;
  std::string sent_bytes;
  {
    // The inner scope destroys the first server before its recording is opened, so the file is
    // read after its writer is gone.
    Server s(o);
    StreamClient client(s.port());
    ASSERT_TRUE(client.wait_closed());
    ASSERT_TRUE(wait_until([&] { return s.finished; }));
    sent_bytes = client.bytes();
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll().toStdString(), sent_bytes);

  SimOptions replay;
  replay.full_speed = true;
  // A replay that looped would not close the link by itself. No fault is asked for here either:
  // the malformed lines in the replay come out of the recording.
  replay.loop = false;
  replay.source = SourceType::Stream;
  replay.source_path = path;
  Server again(replay);
  StreamClient client(again.port());
  ASSERT_TRUE(client.wait_closed());
  EXPECT_EQ(client.bytes(), sent_bytes);
  EXPECT_TRUE(wait_until([&] { return again.finished; }));
}

TEST(capture_server, duration_ends_an_idle_run) {
  SimOptions o;
  o.duration_s = 0.1;
  Server s(o);
  // No client connects, so the time limit alone has to end the run, and the wait keeps the event
  // loop turning for it.
  EXPECT_TRUE(wait_until([&] { return s.finished; }));
}

TEST(capture_server, busy_port_is_a_clean_error) {
  Server s(fast(1));
  SimOptions o;
  // The first server still holds this port while the second asks for it. The Server helper cannot
  // be used for the second, since it resets the port to 0 and expects listen to succeed.
  o.port = s.port();
  CaptureServer second(o, builtin_source(60, 60));
  QString error;
  EXPECT_FALSE(second.listen(&error));
  EXPECT_TRUE(error.startsWith("cannot listen on 127.0.0.1:")) << error.toStdString();
}

// In-process use from another thread, as a benchmark would run it.
TEST(background_server, streams_from_its_own_thread) {
  SimOptions o = fast(40);
  o.port = 0;
  // Atomic because the hook counts on the server's thread while the test reads the total on its
  // own.
  std::atomic<int> hooked{0};
  std::string error;
  auto server = BackgroundServer::start(
      o, [&](std::uint64_t, LineKind, std::string_view) { ++hooked; }, &error);
  ASSERT_TRUE(server) << error;
  StreamClient client(server->port());
  ASSERT_TRUE(client.wait_closed());
  EXPECT_TRUE(server->wait(kHangBoundMs));
  EXPECT_EQ(client.lines().size(), 40u);
  EXPECT_EQ(hooked.load(), 40);
  EXPECT_EQ(server->totals().frames, 40u);
}

TEST(background_server, reports_a_bad_source) {
  SimOptions o;
  o.source = SourceType::Bvh;
  o.source_path = "/nonexistent/take.bvh";
  std::string error;
  // A source that cannot be read gives a null server and leaves the reason in error, so callers
  // must test the pointer before using it.
  EXPECT_FALSE(BackgroundServer::start(o, {}, &error));
  EXPECT_NE(error.find("cannot read /nonexistent/take.bvh"), std::string::npos) << error;
}

}  // namespace
}  // namespace orvinta::sim
