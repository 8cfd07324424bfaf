#include "stream/link.h"

#include <charconv>
#include <vector>

#include "core/json_blank.h"
#include "host/bridge_errors.h"
#include "host/python_runtime.h"
#include "host/tcp_callback.h"
#include "state/bridge_state.h"
#include "state/panel_view.h"
#include "state/studio_settings.h"
#include "stream/bad_address.h"
#include "stream/data_received.h"
#include "stream/reconnect.h"

namespace orvinta::stream {
namespace {

host::TcpCallbackClass& callback_class() {
  static auto* cls = new host::TcpCallbackClass();  // outlives the interpreter on purpose
  return *cls;
}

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
  while (begin < end && stream::is_int_literal_blank(text[begin])) ++begin;
  while (end > begin && stream::is_int_literal_blank(text[end - 1])) --end;
  std::size_t digits = begin;
  if (digits < end && (text[digits] == '+' || text[digits] == '-')) ++digits;
  long value = 0;
  const auto [ptr, error] = std::from_chars(text.data() + digits, text.data() + end, value);
  if (digits == end || error != std::errc() || ptr != text.data() + end)
    throw InvalidValue("invalid literal for int() with base 10: '" + text + "'");
  return text[begin] == '-' ? -value : value;
}

void ensure_callback_registered(BridgeState& st) {
  if (!st.network_callback.is_none()) return;
  st.network_callback = callback_class().instantiate();
  st.tcp_client.RegisterCallback(st.network_callback);
}

}  // namespace

host::TcpCallbackClass define_network_callback_class(std::function<void(bool)> on_status_changed,
                                                     std::function<void()> on_data) {
  callback_class() = host::define_tcp_callback_class(
      "NetworkEventCallback", {std::move(on_status_changed), on_fail_message, std::move(on_data)});
  return callback_class();
}

void toggle_link() {
  auto& st = state();
  // While it retries the button reads Disconnect: one click ends the retries.
  if (stop_reconnecting()) {
    view::show_log("Disconnected to server");
    return;
  }
  if (st.tcp_client.IsConnected()) {
    st.link.user_disconnecting = true;
    st.tcp_client.Disconnect();
    view::show_log("Disconnected to server");
    return;
  }
  const auto server_text = view::server_text();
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
  // Nothing of an earlier link may join the first line of this one.
  st.decoder.reset();
  note_link_connecting(st.link);
  st.link.server = ServerAddress{ip_port[0], port};
  st.server_tried = server_text;
  st.tcp_client.Connect(ip_port[0], port);
  view::show_log("Connect to Server:" + ip_port[0] + " port:" + ip_port[1]);
  settings::keep_server(*server_text);
  view::show(view::Shown::RecentServers);
}

LinkChange update_link_status(bool is_connected) {
  auto& st = state();
  // A line the link cut off will never be finished: it counts as dropped.
  if (!is_connected) {
    st.decoder.finish([&st](const Drop& drop) {
      st.link.health.count_drop(drop);
      st.take.count_drop(drop.reason);
    });
    st.decoder.reset();
  }
  const bool lost = note_link_status(st.link, is_connected);
  view::show_log(std::string("Connected: ") + (is_connected ? "True" : "False"));
  // The state first: a closed panel must not keep the link's end from the
  // capture. Then what the panel has of it is drawn.
  st.connected = is_connected;
  view::show(view::Shown::LinkButton);
  if (is_connected) return LinkChange::Up;
  return lost ? LinkChange::Lost : LinkChange::Down;
}

void follow_link_change(LinkChange change) {
  if (change == LinkChange::Lost)
    start_reconnecting();
  else if (change == LinkChange::Down)
    retry_after_failed_attempt();
}

void on_fail_message(const std::string& fail_message) {
  note_link_failed(state().link, fail_message);
  host::console_line(fail_message);
  retry_after_failed_attempt();
}

}  // namespace orvinta::stream
