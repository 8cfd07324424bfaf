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
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <optional>
#include <set>

#include "command_script.h"
#include "hang_bound.h"
#include "menu_names.h"
#include "take_fixture.h"
#include "widget_names.h"

namespace {

constexpr int kFrameMs = 16;

QByteArray frame_line(const char* type, const std::vector<double>& values) {
  QJsonArray array;
  for (double v : values) array.append(v);
  return QJsonDocument(QJsonObject{{"type", type}, {"values", array}})
             .toJson(QJsonDocument::Compact) +
         "\n";
}

// Streams one body and one face frame per tick to every client; `edit` may
// change a tick's body frame.
class FrameServer {
 public:
  using Edit = std::function<void(std::size_t tick, std::vector<double>& body)>;
  explicit FrameServer(Edit edit = {}) : edit_(std::move(edit)) {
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
    const QByteArray lines =
        frame_line("body", body) + frame_line("bs", std::vector<double>(52, (count_ % 10) / 10.0));
    ++count_;
    for (QTcpSocket* client : clients_)
      if (client->state() == QAbstractSocket::ConnectedState) client->write(lines);
  }
  Edit edit_;
  QTcpServer server_;
  QTimer timer_;
  std::vector<QTcpSocket*> clients_;
  std::size_t count_ = 0;
};

struct HostRun {
  int exit_code = -1;
  QString output;
};

// `signal_at`: once the output holds this text and `stream` has sent a few
// frames since (counted, not timed: a busy machine streams slower), the host
// gets SIGTERM.
HostRun run_host(const QString& script, const QString& takes, const QString& screenshot,
                 const QString& signal_at = {}, const FrameServer* stream = nullptr,
                 const QStringList& more_arguments = {}) {
  QProcess host;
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
  const QStringList takes = QDir(dir_ + "/takes").entryList({"*.bvh", "*.csv"}, QDir::Files);
  EXPECT_EQ(takes.size(), 2) << takes.join(", ").toStdString();
  EXPECT_TRUE(run.output.contains("summary:")) << run.output.toStdString();
  EXPECT_FALSE(run.output.contains("body device: 0 frames")) << run.output.toStdString();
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
    const HostRun run =
        run_host(QString(c.script).arg(server.port()), takes, dir_ + "/none.png", c.signal_at,
                 &server);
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
  for (const char* verb : orvinta::standin::app::verb_names())
    EXPECT_TRUE(help.contains(QString("\n  %1").arg(verb))) << "no help for the command " << verb;
  for (const char* action : orvinta::menu_name::actions)
    EXPECT_TRUE(help.contains(action)) << action;
  for (const char* button : orvinta::widget_name::clickable)
    EXPECT_TRUE(help.contains(button)) << button;
  for (const char* code : {"Exit codes: 0 ", "1 when a script", "2 for a bad option", "128+N"})
    EXPECT_TRUE(help.contains(code)) << code << "\n" << help.toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
