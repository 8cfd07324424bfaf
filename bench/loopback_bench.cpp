// The whole live path on loopback, as a host runs it: a capture server on a
// thread of its own writes body frames, the stand-in's TCP client receives
// them in an event loop that waits (as a host's does), the bridge decodes them
// and the body device takes them. Reports frames per second, frames lost, and
// the latency from the server's write to the device call.
//
// Each frame carries its sequence number (as bone 1's x position, which the
// bridge hands to the device as received), so sent and received frames pair
// up even when frames are lost. A send is stamped when send() returns, once
// the bytes are the kernel's. Rows with and without TCP_NODELAY show what a
// server that leaves Nagle's algorithm on costs.
//   loopback_bench --benchmark_filter=at_rate --benchmark_repetitions=3
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pybind11/embed.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "embedded_rlpy.h"
#include "journal.h"
#include "mocap_manager.h"
#include "sample_frames.h"
#include "widget_names.h"
#include "window_registration.h"

ORVINTA_EMBED_RLPY()

namespace py = pybind11;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kSequenceIndex = orvinta::core::kBlockSize;  // bone 1, position x

QWidget* panel_widget(const char* name) {
  return orvinta::standin::main_window()->findChild<QWidget*>(name);
}

// The plug-in loaded and its panel open, once per process.
void open_panel() {
  static bool done = false;
  if (done) return;
  orvinta::standin::set_journal_enabled(false);
  py::module_::import("sys").attr("path").attr("insert")(0, ORVINTA_PLUGIN_DIR);
  py::module_::import("main").attr("initialize_plugin")();
  orvinta::standin::main_window()->findChild<QAction*>("body_mocap_action")->trigger();
  done = true;
}

QAbstractButton* connect_button() {
  return static_cast<QAbstractButton*>(panel_widget(orvinta::state::widget_name::connect_button));
}

// The link as the plug-in tells a script in the host about it.
std::string link_state() {
  return py::module_::import("OrvintaMoCap").attr("link_stats")["state"].cast<std::string>();
}

bool link_busy() {
  const std::string state = link_state();
  return state == "connecting" || state == "up" || state == "reconnecting";
}

// Each run starts from an idle link. The last run's server closed its link,
// which the plug-in then tries again: a Connect click would only end those
// retries. So the user disconnects first, and the run waits until the
// plug-in says nothing more is tried.
void settle_link() {
  if (!link_busy()) return;
  connect_button()->click();  // it reads Disconnect while the link is up or retried
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!link_busy()) loop.quit();
  });
  poll.start(10);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  if (link_busy())
    throw std::runtime_error("the link is still " + link_state() + " after the Disconnect");
}

// Sixteen poses, each cut where the sequence goes, so that a frame is made
// in far less time than the bridge takes for it.
class SequencedFrames {
 public:
  SequencedFrames() {
    constexpr double kMarker = 987654;
    for (int pose = 0; pose < 16; ++pose) {
      auto values = orvinta::samples::body_values(pose);
      values[kSequenceIndex] = kMarker;
      const auto line = orvinta::samples::frame_line("body", values);
      const auto at = line.find("987654");
      cut_.push_back({line.substr(0, at), line.substr(at + 6)});
    }
  }
  std::string line(std::uint64_t sequence) const {
    const auto& [before, after] = cut_[sequence % cut_.size()];
    return before + std::to_string(sequence) + after;
  }

 private:
  std::vector<std::pair<std::string, std::string>> cut_;
};

struct ServerPlan {
  std::uint64_t frames = 0;
  std::optional<double> rate;  // frames per second; as fast as the socket takes them without
  bool no_delay = true;
};

// A plain blocking capture server for one client. `sent_at[i]` is written
// before `frames_written` counts frame i.
class CaptureServer {
 public:
  explicit CaptureServer(ServerPlan plan) : plan_(plan), sent_at_(plan.frames) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot listen on loopback");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~CaptureServer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }

  std::uint16_t port() const { return port_; }
  bool done() const { return done_; }
  std::uint64_t frames_written() const { return written_; }
  Clock::time_point sent_at(std::uint64_t i) const { return sent_at_[i]; }

 private:
  void serve() {
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client >= 0) {
      const int flag = plan_.no_delay ? 1 : 0;
      ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &flag, sizeof flag);
      write_frames(client);
      ::close(client);
    }
    done_ = true;
  }

  void write_frames(int client) {
    const auto start = Clock::now();
    for (std::uint64_t i = 0; i < plan_.frames; ++i) {
      if (plan_.rate)
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(static_cast<double>(i) / *plan_.rate)));
      const std::string line = frames_.line(i);
      for (std::size_t at = 0; at < line.size();) {
        const auto n = ::send(client, line.data() + at, line.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return;
        at += static_cast<std::size_t>(n);
      }
      sent_at_[i] = Clock::now();
      written_ = i + 1;
    }
  }

  ServerPlan plan_;
  SequencedFrames frames_;
  std::vector<Clock::time_point> sent_at_;
  std::atomic<std::uint64_t> written_{0};
  std::atomic<bool> done_{false};
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

struct Run {
  std::uint64_t sent = 0, received = 0;
  double seconds = 0;
  std::vector<double> latencies_us;
};

Run stream_body_frames(const ServerPlan& plan) {
  open_panel();
  settle_link();
  CaptureServer server(plan);
  std::vector<std::optional<Clock::time_point>> received_at(plan.frames);
  std::uint64_t received = 0;
  QEventLoop loop;
  auto& manager = orvinta::standin::MocapManagerModel::instance();
  manager.on_frame = [&] {
    const auto now = Clock::now();
    const auto* device = manager.body_device();
    if (!device || device->latest.size() <= kSequenceIndex) return;
    const auto sequence = static_cast<std::uint64_t>(device->latest[kSequenceIndex]);
    if (sequence >= received_at.size() || received_at[sequence]) return;
    received_at[sequence] = now;
    if (++received == plan.frames) loop.quit();
  };
  // Until every frame arrived, or the server is done and nothing more comes.
  QTimer watchdog;
  std::uint64_t last_count = 0;
  int quiet_ticks = 0;
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    quiet_ticks = received != last_count ? 0 : quiet_ticks + 1;
    last_count = received;
    if (server.done() && quiet_ticks >= 20) loop.quit();
  });
  watchdog.start(100);

  static_cast<QLineEdit*>(panel_widget(orvinta::state::widget_name::server_edit))
      ->setText(QString("127.0.0.1:%1").arg(server.port()));
  const auto start = Clock::now();
  connect_button()->click();
  loop.exec();
  watchdog.stop();
  manager.on_frame = nullptr;

  Run run;
  run.sent = server.frames_written();
  run.received = received;
  Clock::time_point last = start;
  for (std::uint64_t i = 0; i < run.sent; ++i) {
    if (!received_at[i]) continue;
    last = std::max(last, *received_at[i]);
    run.latencies_us.push_back(
        std::chrono::duration<double, std::micro>(*received_at[i] - server.sent_at(i)).count());
  }
  run.seconds = std::chrono::duration<double>(last - start).count();
  std::sort(run.latencies_us.begin(), run.latencies_us.end());
  return run;
}

double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(p * sorted.size()))];
}

void report(benchmark::State& state, const Run& run, bool with_latency) {
  state.counters["sent"] = static_cast<double>(run.sent);
  state.counters["lost"] = static_cast<double>(run.sent - std::min(run.sent, run.received));
  state.counters["frames_per_s"] = static_cast<double>(run.received) / run.seconds;
  if (!with_latency) return;  // at full speed it is the queue's length, not the path's
  state.counters["p50_us"] = percentile(run.latencies_us, 0.50);
  state.counters["p90_us"] = percentile(run.latencies_us, 0.90);
  state.counters["p99_us"] = percentile(run.latencies_us, 0.99);
  state.counters["max_us"] = run.latencies_us.empty() ? 0 : run.latencies_us.back();
}

void BM_loopback_full_speed(benchmark::State& state) {
  for (auto _ : state)
    report(state, stream_body_frames({static_cast<std::uint64_t>(state.range(0)), {}, true}),
           false);
}

// 120 body frames per second, as a capture server sends them.
void BM_loopback_at_rate(benchmark::State& state) {
  const bool no_delay = state.range(1) != 0;
  for (auto _ : state)
    report(state, stream_body_frames({static_cast<std::uint64_t>(state.range(0)), 120.0, no_delay}),
           true);
}

BENCHMARK(BM_loopback_full_speed)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_loopback_at_rate)
    ->ArgNames({"frames", "nodelay"})
    ->Args({1200, 1})
    ->Args({1200, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  py::scoped_interpreter python;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
