// Runs the orvinta-host executable headless through a script against a small
// loopback server that streams body and face frames.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "bvh_reader.h"
#include "bvh_writer.h"
#include "comma_locale.h"
#include "command_script.h"
#include "hang_bound.h"
#include "menu_names.h"
#include "private_settings.h"
#include "take_fixture.h"
#include "widget_names.h"

namespace {

// Serves as the server's tick period and as the interval at which run_host checks whether the
// signal is due.
constexpr int kFrameMs = 16;

// Compact JSON contains no line break, so the newline added at the end is what separates one frame
// from the next on the stream.
QByteArray frame_line(const char* type, const std::vector<double>& values) {
  QJsonArray array;
  for (double v : values) array.append(v);
  return QJsonDocument(QJsonObject{{"type", type}, {"values", array}})
             .toJson(QJsonDocument::Compact) +
         "\n";
}

// Streams one body and one face frame per tick to every client, and
// `extra`, when given, after them; `edit` may change a tick's body frame.
class FrameServer {
 public:
  using Edit = std::function<void(std::size_t tick, std::vector<double>& body)>;
  explicit FrameServer(Edit edit = {}, QByteArray extra = {})
      : edit_(std::move(edit)), extra_(std::move(extra)) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* client = server_.nextPendingConnection()) clients_.push_back(client);
    });
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start(kFrameMs);
  }
  quint16 port() const { return server_.serverPort(); }
  std::size_t ticks() const { return count_; }

 private:
  void tick() {
    std::vector<double> body = orvinta::test::moving_frame(count_);
    if (edit_) edit_(count_, body);
    const QByteArray lines = frame_line("body", body) +
                             frame_line("bs", std::vector<double>(52, (count_ % 10) / 10.0)) +
                             extra_;
    ++count_;
    for (QTcpSocket* client : clients_)
      if (client->state() == QAbstractSocket::ConnectedState) client->write(lines);
  }
  Edit edit_;
  QByteArray extra_;
  QTcpServer server_;
  QTimer timer_;
  std::vector<QTcpSocket*> clients_;
  std::size_t count_ = 0;
};

struct HostRun {
  // Stays -1 when the host crashed or had to be killed.
  int exit_code = -1;
  QString output;
};

// `signal_at`: once the output holds this text and `stream` has sent a few
// frames since (counted, not timed: a busy machine streams slower), the host
// gets SIGTERM.
HostRun run_host(
    const QString& script, const QString& takes, const QString& screenshot,
    const QString& signal_at = {}, const FrameServer* stream = nullptr,
    const QStringList& more_arguments = {},
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess host;
  host.setProcessEnvironment(environment);
  host.setProcessChannelMode(QProcess::MergedChannels);
  host.setProgram(ORVINTA_HOST_EXE);
  host.setArguments(QStringList{"--headless", "--plugin-dir",
                                qEnvironmentVariable("ORVINTA_PLUGIN_DIR"), "--takes-dir", takes,
                                "--screenshot", screenshot, "--script", script} +
                    more_arguments);
  QEventLoop loop;
  QObject::connect(&host, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop,
                   &QEventLoop::quit);
  QByteArray seen;
  std::optional<std::size_t> signal_after_tick;
  QTimer signaller;
  QObject::connect(&signaller, &QTimer::timeout, [&] {
    if (!stream || stream->ticks() >= *signal_after_tick) signaller.stop(), host.terminate();
  });
  QObject::connect(&host, &QProcess::readyRead, [&] {
    seen += host.readAll();
    if (signal_at.isEmpty() || signal_after_tick || !seen.contains(signal_at.toUtf8())) return;
    signal_after_tick = (stream ? stream->ticks() : 0) + 20;
    signaller.start(kFrameMs);
  });
  QTimer::singleShot(120000, &loop, &QEventLoop::quit);
  host.start();
  loop.exec();  // the server streams while the host runs
  HostRun run;
  run.output = QString::fromLocal8Bit(seen + host.readAll());
  if (host.state() != QProcess::NotRunning)
    host.kill(), host.waitForFinished();
  else if (host.exitStatus() == QProcess::NormalExit)
    run.exit_code = host.exitCode();
  return run;
}

// Looks at every fourth pixel in both directions, about a sixteenth of the image, to stay quick. A
// uniformly filled image gives 1 and an empty one 0, so a high count means that something was
// drawn.
std::size_t distinct_colors(const QImage& image) {
  std::set<QRgb> colors;
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4) colors.insert(image.pixel(x, y));
  return colors.size();
}

class host_headless : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = QDir::temp().filePath(
        QString("orvinta-headless-%1").arg(QCoreApplication::applicationPid()));
    QDir(dir_).removeRecursively();
    QDir().mkpath(dir_);
    // Each test's hosts keep their settings in its folder: a first run, and
    // never the user's own.
    qputenv("XDG_CONFIG_HOME", (dir_ + "/config").toLocal8Bit());
  }
  void TearDown() override { QDir(dir_).removeRecursively(); }
  QString dir_;
};

TEST_F(host_headless, script_records_a_take_and_saves_a_screenshot) {
  FrameServer server;
  const QString shot = dir_ + "/shot.png";
  // The script's connect goes to the server the host was started for.
  const HostRun run =
      run_host("menu; connect; preview 1; record 1.5; stop; screenshot; quit", dir_ + "/takes",
               shot, {}, nullptr, {"--server", QString("127.0.0.1:%1").arg(server.port())});
  ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
  const QImage image(shot);
  ASSERT_FALSE(image.isNull()) << run.output.toStdString();
  EXPECT_GT(distinct_colors(image), 50u);
  // One take is a pair of files, a .bvh for the body and a .csv for the face, so two files mean
  // exactly one take.
  const QStringList takes = QDir(dir_ + "/takes").entryList({"*.bvh", "*.csv"}, QDir::Files);
  EXPECT_EQ(takes.size(), 2) << takes.join(", ").toStdString();
  EXPECT_TRUE(run.output.contains("summary:")) << run.output.toStdString();
  EXPECT_FALSE(run.output.contains("body device: 0 frames")) << run.output.toStdString();
}

QString read_text(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The fields of a CSV row; a quoted field may hold commas.
int csv_fields(const QString& row) {
  int fields = 1;
  bool quoted = false;
  for (QChar c : row) {
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) ++fields;
  }
  return fields;
}

// A session whose environment asks for decimal commas (QApplication sets the
// C library's locale from it): the script's "record 1.5" is a second and a
// half, and the take is the C locale's, its hierarchy byte for byte.
TEST_F(host_headless, records_a_take_in_a_comma_locale) {
  const std::string& comma = orvinta::test::comma_locale_name();
  if (comma.empty()) GTEST_SKIP() << orvinta::test::kNoCommaLocale;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();  // LOCPATH too
  environment.insert("LC_ALL", QString::fromStdString(comma));
  FrameServer server;
  const QString takes = dir_ + "/takes";
  const HostRun run =
      run_host("menu; connect; preview 0.5; record 1.5; stop; quit", takes, dir_ + "/none.png", {},
               nullptr, {"--server", QString("127.0.0.1:%1").arg(server.port())}, environment);
  ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
  const QStringList bvh = QDir(takes).entryList({"*.bvh"}, QDir::Files);
  const QStringList csv = QDir(takes).entryList({"*.csv"}, QDir::Files);
  ASSERT_EQ(bvh.size(), 1) << run.output.toStdString();
  ASSERT_EQ(csv.size(), 1) << run.output.toStdString();

  const std::string recorded = read_text(takes + "/" + bvh[0]).toStdString();
  const orvinta::test::BvhFile file = orvinta::test::read_bvh(recorded);
  EXPECT_EQ(file.joints.size(), 59u);
  EXPECT_FALSE(file.frames.empty());
  std::ostringstream c_locale;
  orvinta::standin::logic::write_bvh(c_locale, orvinta::test::capture_take(1));
  const auto hierarchy = [](const std::string& text) {
    return text.substr(0, text.find("MOTION"));
  };
  EXPECT_EQ(hierarchy(recorded), hierarchy(c_locale.str()));

  const QStringList rows = read_text(takes + "/" + csv[0]).split('\n', Qt::SkipEmptyParts);
  ASSERT_GT(rows.size(), 1);
  for (const QString& row : rows)
    ASSERT_EQ(csv_fields(row), csv_fields(rows[0])) << row.toStdString();
}

// A recording that the session ends is saved: at the script's quit, and on
// SIGTERM in the middle of a long record step.
TEST_F(host_headless, a_take_is_saved_when_the_session_ends_during_record) {
  struct Case {
    const char* name;
    const char* script;
    const char* signal_at;
  };
  const Case cases[] = {
      {"quit", "menu; connect 127.0.0.1:%1; record 1; quit", ""},
      {"sigterm", "menu; connect 127.0.0.1:%1; record 60; quit", "recording take"},
  };
  for (const Case& c : cases) {
    FrameServer server;
    const QString takes = dir_ + "/takes-" + c.name;
    const HostRun run = run_host(QString(c.script).arg(server.port()), takes, dir_ + "/none.png",
                                 c.signal_at, &server);
    const QStringList files = QDir(takes).entryList({"*.bvh", "*.csv"}, QDir::Files);
    EXPECT_EQ(files.size(), 2) << c.name << ": " << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("take saved")) << c.name << ": " << run.output.toStdString();
  }
}

// A server may send any finite number: a frame far out and a bone offset
// beyond any float play through, and the take is saved.
TEST_F(host_headless, far_values_play_through_into_the_take) {
  // Every tenth frame of each, so that the recording holds some whenever it starts.
  FrameServer server([](std::size_t tick, std::vector<double>& body) {
    if (tick % 10 == 3) body[0] = 1e9;
    if (tick % 10 == 7) body[6 * 5] = 1e300;
  });
  const HostRun run =
      run_host(QString("menu; connect 127.0.0.1:%1; record 1.5; stop; quit").arg(server.port()),
               dir_ + "/takes", dir_ + "/none.png");
  ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
  const QStringList takes = QDir(dir_ + "/takes").entryList({"*.bvh"}, QDir::Files);
  ASSERT_EQ(takes.size(), 1) << run.output.toStdString();
  QFile bvh(dir_ + "/takes/" + takes[0]);
  ASSERT_TRUE(bvh.open(QIODevice::ReadOnly));
  EXPECT_TRUE(bvh.readAll().contains("-1000000000.000000")) << "the far hips, as sent";
}

TEST_F(host_headless, a_failing_step_ends_the_run_with_an_error) {
  QTcpServer closed;  // a port nothing listens on once closed
  closed.listen(QHostAddress::LocalHost, 0);
  const quint16 port = closed.serverPort();
  closed.close();
  const QString no_plugin = dir_ + "/no-plugin";
  QDir().mkpath(no_plugin);
  const struct {
    QString script;
    const char* message;
    int exit_code;
    QStringList more_arguments;
  } cases[] = {
      {QString("menu; connect 127.0.0.1:%1; quit").arg(port), "never connected", 1, {}},
      {"menu no_such_action; quit",
       "no menu entry 'no_such_action': the plug-in's are body_mocap_action",
       1,
       {}},
      {"menu",
       "no menu entry 'body_mocap_action': the plug-in added none (did it load?)",
       1,
       {"--plugin-dir", no_plugin}},
      {"menu; click qtSlider",
       "the panel has no button 'qtSlider' to click; a script clicks qtConnectBtn",
       1,
       {}},
      {"menu; jump", "unknown command 'jump'", 2, {}},
  };
  for (const auto& c : cases) {
    const HostRun run =
        run_host(c.script, dir_ + "/takes", dir_ + "/none.png", {}, nullptr, c.more_arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.script.toStdString();
    EXPECT_TRUE(run.output.contains(c.message)) << run.output.toStdString();
  }
}

// The help names every command of a script and what it can use, from the
// plug-in's own lists, and the exit codes.
TEST(host_help, names_the_menu_actions_the_buttons_and_the_exit_codes) {
  QProcess host;
  host.start(ORVINTA_HOST_EXE, {"--help"});
  ASSERT_TRUE(host.waitForFinished(orvinta::kHangBoundMs));
  EXPECT_EQ(host.exitCode(), 0);
  const QString help = QString::fromLocal8Bit(host.readAllStandardOutput());
  for (const char* verb : orvinta::standin::logic::verb_names())
    EXPECT_TRUE(help.contains(QString("\n  %1").arg(verb))) << "no help for the command " << verb;
  for (const char* action : orvinta::state::menu_name::actions)
    EXPECT_TRUE(help.contains(action)) << action;
  for (const char* button : orvinta::state::widget_name::clickable)
    EXPECT_TRUE(help.contains(button)) << button;
  for (const char* box : orvinta::state::widget_name::selectable)
    EXPECT_TRUE(help.contains(box)) << box;
  for (const char* code : {"Exit codes: 0 ", "1 when a script", "2 for a bad option", "128+N"})
    EXPECT_TRUE(help.contains(code)) << code << "\n" << help.toStdString();
}

// A panel reopened mid-take: the take goes on for the avatar it was started
// for. Jenna has 144 expressions and Kevin, the first avatar, 65: a take that
// switched would hold rows with 79 empty cells.
TEST_F(host_headless, take_recorded_across_a_panel_reopen_holds_one_avatar) {
  FrameServer server;
  const QString takes = dir_ + "/takes";
  const HostRun run = run_host(
      QString("menu; select qtAvatarsComboBox 1; connect 127.0.0.1:%1; record 1; menu; wait 1; "
              "stop; quit")
          .arg(server.port()),
      takes, dir_ + "/none.png");
  ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
  const QStringList csv = QDir(takes).entryList({"*Jenna*.csv"}, QDir::Files);
  ASSERT_EQ(csv.size(), 1) << run.output.toStdString();
  QFile file(QDir(takes).filePath(csv[0]));
  ASSERT_TRUE(file.open(QFile::ReadOnly));
  const QStringList rows = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_GT(rows.size(), 1);
  EXPECT_EQ(rows[0].split(',').size(), 1 + 144);
  for (int row = 1; row < rows.size(); ++row) {
    const QStringList cells = rows[row].split(',');
    ASSERT_EQ(cells.size(), 1 + 144) << "row " << row;
    ASSERT_FALSE(cells.contains("")) << "row " << row << ": " << rows[row].toStdString();
  }
}

// A call the host refuses is said in the panel, where the step's failure
// quotes it from.
TEST_F(host_headless, a_refused_start_is_said_in_the_panel) {
  FrameServer server;
  const HostRun run =
      run_host(QString("menu; connect 127.0.0.1:%1; refuse RIMocapManager.Start; preview 1; quit")
                   .arg(server.port()),
               dir_ + "/takes", dir_ + "/none.png");
  EXPECT_NE(run.exit_code, 0);
  EXPECT_TRUE(run.output.contains(
      "preview did not start (panel log: The host refused Start: RuntimeError: refused by the "
      "script's refuse step)"))
      << run.output.toStdString();
}

// The first match of `pattern`'s captures in the host's output, as numbers.
std::vector<long> numbers_in(const QString& output, const QString& pattern) {
  const auto match = QRegularExpression(pattern).match(output);
  std::vector<long> numbers;
  for (int i = 1; match.hasMatch() && i <= match.lastCapturedIndex(); ++i)
    numbers.push_back(match.captured(i).toLong());
  return numbers;
}

// The plug-in's report of a take, as its panel logs it, against the take the
// host wrote: the same device calls, and the drops of the take's own time.
TEST_F(host_headless, take_report_matches_the_takes_files) {
  FrameServer server({}, "not json\n");  // a bad line after every pair of frames
  const QString takes = dir_ + "/takes";
  const HostRun run = run_host(
      QString("menu; connect 127.0.0.1:%1; preview 0.5; record 1.5; stop; quit").arg(server.port()),
      takes, dir_ + "/none.png");
  ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
  const auto saved = numbers_in(run.output, R"(take saved \((\d+) body, (\d+) face frames\))");
  const auto reported = numbers_in(
      run.output,
      R"(panel: Take: [\d.]+ s · body (\d+) · face (\d+) · (\d+) lines? dropped \(not JSON\) · longest gap [\d.]+ s · ended by Stop)");
  ASSERT_EQ(saved.size(), 2u) << run.output.toStdString();
  ASSERT_EQ(reported.size(), 3u) << run.output.toStdString();
  EXPECT_EQ(reported[0], saved[0]) << "body";
  EXPECT_EQ(reported[1], saved[1]) << "face";
  const QStringList csv = QDir(takes).entryList({"*.csv"}, QDir::Files);
  ASSERT_EQ(csv.size(), 1);
  const QStringList rows = read_text(takes + "/" + csv[0]).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(rows.size() - 1, reported[1]) << "a row per face frame";
  // A bad line follows each face frame: the take's, not the preview's before it.
  if (!run.output.contains("discarded")) {
    EXPECT_LE(std::abs(reported[2] - reported[1]), 1) << run.output.toStdString();
  }
}

// While lines are dropped the status line says so at length; the panel
// built anew keeps its place, and the host window its size.
TEST_F(host_headless, a_panel_opened_again_leaves_the_window_its_size) {
  FrameServer server({}, "not json\n");
  const QString before = dir_ + "/before.png", after = dir_ + "/after.png";
  const HostRun run = run_host(QString("menu; connect 127.0.0.1:%1; wait 1; screenshot %2; menu; "
                                       "wait 1; screenshot %3; quit")
                                   .arg(server.port())
                                   .arg(before, after),
                               dir_ + "/takes", dir_ + "/none.png");
  ASSERT_EQ(run.exit_code, 0) << run.output.toStdString();
  const QImage first(before), second(after);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(second.size(), first.size());
}

// The set-up of one host session is the next one's; a first run is as ever.
TEST_F(host_headless, a_second_session_keeps_the_set_up_of_the_first) {
  FrameServer server;
  const QString record = QString("connect 127.0.0.1:%1; record 1; stop; quit").arg(server.port());
  const auto face_frames = [&](const QString& script, const QString& takes) {
    const HostRun run = run_host(script, takes, dir_ + "/none.png");
    EXPECT_EQ(run.exit_code, 0) << run.output.toStdString();
    const auto saved = numbers_in(run.output, R"(take saved \((\d+) body, (\d+) face frames\))");
    EXPECT_EQ(saved.size(), 2u) << run.output.toStdString();
    return saved.size() == 2 ? saved[1] : -1;
  };
  // Face capture switched off in the first session stays off in the second.
  EXPECT_EQ(face_frames("menu; click qtFacecapBtn; " + record, dir_ + "/takes-1"), 0);
  EXPECT_EQ(face_frames("menu; " + record, dir_ + "/takes-2"), 0);
  EXPECT_TRUE(QDir(dir_ + "/takes-2").entryList({"*.csv"}, QDir::Files).isEmpty());
  // A host with no settings of its own captures the face, as on a first run.
  qputenv("XDG_CONFIG_HOME", (dir_ + "/config-first-run").toLocal8Bit());
  EXPECT_GT(face_frames("menu; " + record, dir_ + "/takes-3"), 0);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  orvinta::test::use_private_settings();
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
