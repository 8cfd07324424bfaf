#include "stream/link.h"

#include <QTimer>
#include <charconv>
#include <cmath>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_blank.h"
#include "core/link_life.h"
#include "host/bridge_errors.h"
#include "host/python_errors.h"
#include "host/python_runtime.h"
#include "host/tcp_callback.h"
#include "state/bridge_state.h"
#include "state/panel_view.h"
#include "state/studio_settings.h"
#include "stream/bad_address.h"
#include "stream/data_received.h"

namespace orvinta::stream {
namespace {

host::TcpCallbackClass& callback_class() {
  static auto* cls = new host::TcpCallbackClass();  // outlives the interpreter on purpose
  return *cls;
}

LinkFollower* the_follower = nullptr;

// Gives one piece more than there are colons: "host:80" gives two, "host" one, and "host:" a
// second, empty piece.
std::vector<std::string> split_at_colons(const std::string& text) {
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (c == ':')
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  return pieces;
}

// A decimal whole number with blanks around it allowed, as Python's int() reads it.
long parse_port(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && core::is_int_literal_blank(text[begin])) ++begin;
  while (end > begin && core::is_int_literal_blank(text[end - 1])) --end;
  std::size_t digits = begin;
  if (digits < end && (text[digits] == '+' || text[digits] == '-')) ++digits;
  long value = 0;
  const auto [ptr, error] = std::from_chars(text.data() + digits, text.data() + end, value);
  if (digits == end || error != std::errc() || ptr != text.data() + end)
    throw InvalidValue("invalid literal for int() with base 10: '" + text + "'");
  return text[begin] == '-' ? -value : value;
}

void ensure_callback_registered(state::BridgeState& st) {
  if (!st.network_callback.is_none()) return;
  st.network_callback = callback_class().instantiate();
  st.tcp_client.RegisterCallback(st.network_callback);
}

// "Connect: <the first line of the host's error>"; the rest of its text is
// its traceback, for the console.
std::string refused(const char* call, const std::exception& error) {
  const std::string_view message = error.what();
  return std::string(call) + ": " + std::string(message.substr(0, message.find('\n')));
}

void carry_out(const core::LinkTurn& turn);

void on_retry_due() {
  carry_out(state::bridge().link.handle(core::LinkEvent::RetryDue, core::link_clock()));
}

// Made on first use, on the UI thread; lives as long as the process, like the
// module's state.
QTimer& retry_timer() {
  static QTimer* const timer = [] {
    auto* made = new QTimer();
    made->setSingleShot(true);
    QObject::connect(made, &QTimer::timeout, [] { host::run_slot(on_retry_due); });
    return made;
  }();
  return *timer;
}

// A retry the host refused is a failed attempt of the retries: the status
// line says it, the log does not, and the next one is scheduled.
void retry_connect(state::BridgeState& st) {
  const auto& server = *st.link.server();
  try {
    st.tcp_client.Connect(server.host, server.port);
  } catch (const host::HostError& error) {
    carry_out(st.link.handle(core::LinkEvent::ConnectRefused, core::link_clock(),
                             "the host refused " + refused("Connect", error)));
  }
}

// The host calls and the timer a turn asks for. The user's calls the host
// refused are said in the log, then raised to the caller as any refusal is.
void carry_out(const core::LinkTurn& turn) {
  auto& st = state::bridge();
  if (turn.stop_retry_timer) retry_timer().stop();
  if (turn.call_disconnect) {
    try {
      st.tcp_client.Disconnect();
    } catch (const host::HostError& error) {
      state::show_log("The host refused " + refused("Disconnect", error));
      st.link.handle(core::LinkEvent::DisconnectRefused, core::link_clock());
      throw;
    }
  }
  if (turn.call_connect) {
    // Nothing of an earlier link may join the first line of this one.
    st.decoder.reset();
    if (turn.from == core::LinkState::Reconnecting)
      retry_connect(st);
    else
      st.tcp_client.Connect(st.link.server()->host, st.link.server()->port);
  }
  if (turn.retry_in) retry_timer().start(static_cast<int>(std::lround(*turn.retry_in * 1000)));
  state::show(state::Shown::LinkButton);
}

void connect_to_field() {
  auto& st = state::bridge();
  const auto server_text = state::server_field_text();
  if (!server_text) return;
  st.tcp_client.SetMaximumDataCount(kMaxDataItems);
  ensure_callback_registered(st);
  const auto ip_port = split_at_colons(*server_text);
  if (ip_port.size() != 2) {
    say_bad_address(address_fault(*server_text, ip_port.size()));
    return;
  }
  long port = 0;
  try {
    port = parse_port(ip_port[1]);
  } catch (const InvalidValue&) {
    say_bad_address(port_fault(*server_text, ip_port[1]));
    throw;  // the runtime's error for the port, as ever
  }
  st.server_tried = server_text;
  const auto turn = st.link.connect(core::ServerAddress{ip_port[0], port}, core::link_clock());
  try {
    carry_out(turn);
  } catch (const host::HostError& error) {
    const std::string what = refused("Connect", error);
    state::show_log("The host refused " + what);
    carry_out(st.link.handle(core::LinkEvent::ConnectRefused, core::link_clock(),
                             "the host refused " + what));
    throw;
  }
  state::show_log("Connect to Server:" + ip_port[0] + " port:" + ip_port[1]);
  state::settings::keep_server(*server_text);
  state::show(state::Shown::RecentServers);
}

// The loss's own steps come first; then why it ended, one line, and the
// retries, which add none.
void follow_status(const core::LinkTurn& turn, bool is_connected) {
  auto& st = state::bridge();
  if (is_connected) {
    the_follower->link_up(turn.from == core::LinkState::Reconnecting);
    return;
  }
  the_follower->link_down(turn.lost);
  if (!turn.lost) return;
  const bool retried = st.link.state() == core::LinkState::Reconnecting;
  state::show_log("Link lost: " + st.link.ended_by() +
                  (retried ? "; connecting to " + st.link.server_text() + " again" : ""));
}

void on_status_changed(bool is_connected) {
  auto& st = state::bridge();
  // A line the link cut off will never be finished: it counts as dropped.
  if (!is_connected) {
    st.decoder.finish([&st](const core::Drop& drop) {
      st.link.health().count_drop(drop);
      st.take.count_drop(drop.reason);
    });
    st.decoder.reset();
  }
  state::show_log(std::string("Connected: ") + (is_connected ? "True" : "False"));
  // The state first: a closed panel must not keep the link's end from the
  // capture. The button is drawn before the link turns, so a lost link's
  // reads Connect before the capture ends, and Disconnect once retried.
  st.connected = is_connected;
  state::show(state::Shown::LinkButton);
  const auto turn = st.link.handle(
      is_connected ? core::LinkEvent::HostUp : core::LinkEvent::HostDown, core::link_clock());
  try {
    follow_status(turn, is_connected);
  } catch (...) {
    // The host refused what the capture asked: its error goes on to the
    // caller, and the link still turns.
    carry_out(turn);
    throw;
  }
  carry_out(turn);
}

void on_fail_message(const std::string& fail_message) {
  const auto turn =
      state::bridge().link.handle(core::LinkEvent::HostFailure, core::link_clock(), fail_message);
  host::console_line(fail_message);
  carry_out(turn);
}

}  // namespace

host::TcpCallbackClass define_network_callback_class(LinkFollower& follower,
                                                     std::function<void()> on_data) {
  the_follower = &follower;
  callback_class() = host::define_tcp_callback_class(
      "NetworkEventCallback", {on_status_changed, on_fail_message, std::move(on_data)});
  return callback_class();
}

void toggle_link() {
  auto& st = state::bridge();
  // While it retries the button reads Disconnect: one click ends the retries.
  if (st.link.state() == core::LinkState::Reconnecting) {
    carry_out(st.link.handle(core::LinkEvent::Disconnect, core::link_clock()));
    state::show_log("Disconnected to server");
    return;
  }
  if (st.tcp_client.IsConnected()) {
    carry_out(st.link.handle(core::LinkEvent::Disconnect, core::link_clock()));
    state::show_log("Disconnected to server");
    return;
  }
  connect_to_field();
}

}  // namespace orvinta::stream
