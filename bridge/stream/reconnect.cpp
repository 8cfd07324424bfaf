#include "stream/reconnect.h"

#include <QTimer>
#include <cmath>

#include "core/reconnect_backoff.h"
#include "host/python_errors.h"
#include "state/bridge_state.h"
#include "state/panel_view.h"

namespace orvinta::stream {
namespace {

void attempt_now() {
  auto& st = state();
  auto& link = st.link;
  if (link.state != LinkState::Reconnecting || !link.server) return;
  link.attempt_in_flight = true;
  // Nothing of the lost link may join the first line of the next.
  st.decoder.reset();
  st.tcp_client.Connect(link.server->host, link.server->port);
}

// Made on first use, on the UI thread; lives as long as the process, like the
// module's state.
QTimer& retry_timer() {
  static QTimer* const timer = [] {
    auto* made = new QTimer();
    made->setSingleShot(true);
    QObject::connect(made, &QTimer::timeout, [] { host::run_slot(attempt_now); });
    return made;
  }();
  return *timer;
}

void schedule_attempt() {
  auto& link = state().link;
  ++link.attempt;
  link.attempt_in_flight = false;
  const double delay = reconnect_delay_seconds(link.attempt);
  retry_timer().start(static_cast<int>(std::lround(delay * 1000)));
  view::show(view::Shown::LinkButton);
}

}  // namespace

void start_reconnecting() {
  auto& link = state().link;
  if (!link.server) {
    link.resume_preview = false;
    return;
  }
  note_reconnecting(link);
  // A link that lasted starts the backoff afresh.
  if (link.ended_at - link.up_at >= kLongestRetrySeconds) link.attempt = 0;
  schedule_attempt();
}

void retry_after_failed_attempt() {
  const auto& link = state().link;
  if (link.state != LinkState::Reconnecting || !link.attempt_in_flight) return;
  schedule_attempt();
}

bool stop_reconnecting() {
  auto& st = state();
  if (st.link.state != LinkState::Reconnecting) return false;
  retry_timer().stop();
  const bool in_flight = st.link.attempt_in_flight;
  note_user_ended_retries(st.link);
  // An attempt under way is called off too; should it have come up first,
  // its end is the user's as well.
  if (in_flight) {
    st.link.user_disconnecting = true;
    st.tcp_client.Disconnect();
  }
  view::show(view::Shown::LinkButton);
  return true;
}

}  // namespace orvinta::stream
