// orvinta-probe as a server author runs it, against orvinta-capture-sim with
// and without faults: exit status and the reasons it names.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryFile>
#include <cmath>
#include <vector>

#include "core/skeleton_tables.h"
#include "hang_bound.h"
#include "sample_frames.h"

namespace {

// One run of a program: its exit status and the lines of its standard output, blank ones left out.
struct Command {
  int exit_code = -1;
  QStringList out;
};

Command run(const QString& program, const QStringList& args) {
  QProcess p;
  // Blocks until the program ends, so its whole output is there to read; a run past the bound is
  // recorded as a failure and the function goes on.
  p.start(program, args);
  EXPECT_TRUE(p.waitForFinished(orvinta::kHangBoundMs)) << program.toStdString();
  Command c{p.exitCode(), {}};
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
    if (!line.isEmpty()) c.out << line;
  return c;
}

// A simulator that serves one client `frames` frames as fast as it reads, then ends.
class Simulator {
 public:
  explicit Simulator(const QStringList& faults) {
    // Port 0 lets the system pick a free port, and the simulator's first line then tells which one
    // it got.
    process_.start(ORVINTA_CAPTURE_SIM,
                   QStringList{"--port", "0", "--frames", "300", "--full-speed"} + faults);
    EXPECT_TRUE(process_.waitForReadyRead(orvinta::kHangBoundMs));
    // The address is the last word of that line, trimmed first so that the line feed does not come
    // along.
    address_ = QString::fromUtf8(process_.readLine()).trimmed().section(' ', -1);
  }
  // The simulator ends by itself once its client is served; killing is for one that does not end
  // in time.
  ~Simulator() {
    if (!process_.waitForFinished(orvinta::kHangBoundMs)) process_.kill();
  }
  const QString& address() const { return address_; }

 private:
  QProcess process_;
  QString address_;
};

QStringList lines_starting(const QStringList& lines, const QString& start) {
  QStringList out;
  for (const auto& line : lines)
    if (line.startsWith(start)) out << line;
  return out;
}

TEST(probe_command, clean_stream_exits_zero) {
  Simulator sim({});
  const Command c = run(ORVINTA_PROBE, {sim.address()});
  EXPECT_EQ(c.exit_code, 0) << c.out.join('\n').toStdString();
  EXPECT_TRUE(lines_starting(c.out, "dropped").isEmpty());
  ASSERT_FALSE(c.out.isEmpty());
  // The summary has to be the last line; the 300 frames asked for arrive as 150 of each kind.
  EXPECT_TRUE(c.out.back().startsWith("summary:"));
  EXPECT_TRUE(c.out.back().endsWith("150 body frames, 150 face frames, 0 dropped"))
      << c.out.back().toStdString();
}

TEST(probe_command, faults_exit_one_naming_each_reason_once) {
  const struct {
    QStringList faults;
    QStringList reasons;
  } cases[] = {
      {{"--fault-malformed", "0.3"}, {"not JSON", "not exactly one value"}},
      {{"--fault-bad-utf8", "0.2"}, {"not valid UTF-8"}},
      // Pieces of frames in separate writes are joined: nothing is dropped.
      {{"--fault-split", "0.5"}, {}},
  };
  for (const auto& c : cases) {
    Simulator sim(c.faults);
    const Command probe = run(ORVINTA_PROBE, {sim.address()});
    const std::string context = probe.out.join('\n').toStdString();
    // A case without reasons is one where nothing is dropped, so it expects status 0.
    EXPECT_EQ(probe.exit_code, c.reasons.isEmpty() ? 0 : 1) << context;
    const QStringList drops = lines_starting(probe.out, "dropped line ");
    for (const auto& reason : c.reasons) {
      // One match per reason, however many lines the fault hits: repeats of a reason get no line
      // of their own.
      const QStringList named = drops.filter(": " + reason);
      EXPECT_EQ(named.size(), 1) << reason.toStdString() << "\n" << context;
    }
    // With each reason found once, an equal count means that no other reason was named.
    EXPECT_EQ(drops.size(), c.reasons.size()) << context;
  }
}

TEST(probe_command, json_summary_counts_every_drop) {
  Simulator sim({"--fault-malformed", "0.2", "--fault-bad-utf8", "0.1"});
  const Command c = run(ORVINTA_PROBE, {sim.address(), "--json"});
  EXPECT_EQ(c.exit_code, 1);
  ASSERT_FALSE(c.out.isEmpty());
  for (const auto& line : c.out)
    EXPECT_TRUE(QJsonDocument::fromJson(line.toUtf8()).isObject()) << line.toStdString();
  const QJsonObject summary = QJsonDocument::fromJson(c.out.back().toUtf8()).object();
  EXPECT_EQ(summary["event"].toString(), "summary");
  double by_reason = 0;
  for (const auto& count : summary["reasons"].toObject()) by_reason += count.toDouble();
  EXPECT_GT(by_reason, 0);
  EXPECT_EQ(summary["dropped_lines"].toDouble(), by_reason);
  EXPECT_EQ(summary["body_frames"].toDouble(), 150);
  // Bad lines come on top of the 300 good frames, so 40 drops would make 340 lines, and
  // body_frames stays at 150.
  EXPECT_EQ(summary["lines"].toDouble(), 300 + by_reason);
  EXPECT_EQ(summary["exit_code"].toInt(), 1);
}

// A server's CI gate: with --strict, a stream the plug-in applies but that
// gave a warning (angles in radians here) fails with its own status.
TEST(probe_command, strict_fails_a_stream_that_gave_a_warning) {
  QTemporaryFile take;
  ASSERT_TRUE(take.open());
  std::vector<double> radians(orvinta::core::t_pose_data.begin(), orvinta::core::t_pose_data.end());
  // Only the angles of each block change, to within 0.5 either way, as small as radians are; the
  // T-pose offsets stay, so they are not what the warning is about.
  for (std::size_t i = 0; i < radians.size(); ++i)
    if (i % orvinta::core::kBlockSize >= 3) radians[i] = 0.5 * std::sin(0.1 * double(i));
  take.write(QByteArray::fromStdString(orvinta::samples::frame_line("body", radians)));
  // Closing writes out the buffered line; the file itself lasts as long as the object, through
  // both runs.
  take.close();
  for (const bool strict : {false, true}) {
    Simulator sim({"--source", "stream:" + take.fileName(), "--face-rate", "0"});
    QStringList args{sim.address()};
    if (strict) args << "--strict";
    const Command c = run(ORVINTA_PROBE, args);
    EXPECT_EQ(c.exit_code, strict ? 5 : 0) << c.out.join('\n').toStdString();
    EXPECT_FALSE(c.out.filter("warning (radians)").isEmpty()) << c.out.join('\n').toStdString();
  }
}

TEST(probe_command, exit_status_for_no_server_and_a_bad_command_line) {
  // Status 2 is for a server that can't be reached, by a port where nothing listens or a name that
  // does not resolve, and 3 for a command line that lacks the port.
  const struct {
    QStringList args;
    int exit_code;
  } cases[] = {
      {{"127.0.0.1:1"}, 2},
      {{"no.such.host.invalid:8765"}, 2},
      {{"127.0.0.1"}, 3},
      {{"--help"}, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run(ORVINTA_PROBE, c.args).exit_code, c.exit_code) << c.args.join(' ').toStdString();
}

}  // namespace
