/*
 * Composes the link's state into one line of rich text and redraws it in a label on a timer. Each
 * refresh reads the bridge state afresh, takes one clock reading and derives the statistics from
 * it; the light worked out from those decides the dot's colour and the wording while the link is
 * up. Small helpers build the phrases, and the optional ones come back empty when there is nothing
 * to say. Strings from the state are escaped before they join the link's line.
 */
#include "panel/link_status.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/link_life.h"
#include "core/take_tally.h"
#include "host/python_runtime.h"
#include "panel/status_area.h"
#include "state/bridge_state.h"
#include "state/set_up_record.h"

namespace orvinta::panel {
namespace {

using core::LightColour;
using core::LightReason;
using core::LinkLife;
using core::LinkState;
using core::LinkStats;

// Four times a second: fresh enough to read, cheap beside the frames.
constexpr int kRefreshMs = 250;

const char* dot_colour(LightColour colour) {
  // Indexed by the enumerator's number, so the order must follow LightColour, and a colour added
  // there needs an entry here or the read runs past the end.
  constexpr const char* colours[] = {"#2e9d3a", "#e0a000", "#d03030", "#8a8a8a"};
  return colours[static_cast<int>(colour)];
}

// The label reads its text as markup, so a "<b>" in a message must become "&lt;b&gt;" to show as
// typed.
QString escaped(const std::string& text) {
  return QString::fromStdString(text).toHtmlEscaped();
}

QString drops(const LinkStats& s) {
  QString text;
  // The count is filled in before the reason, so a "%1" inside the reason is not taken for a place
  // marker.
  if (s.dropped_lines > 0)
    text += QString(" · dropped %1 · last: %2").arg(s.dropped_lines).arg(escaped(s.last_drop));
  // The host's own faults, apart from the server's.
  if (s.host_refused_frames > 0)
    text += QString(" · host refused %1 · last: %2")
                .arg(s.host_refused_frames)
                .arg(escaped(s.last_host_refusal));
  return text;
}

QString rates(const LinkStats& s) {
  return QString(" · body %1 fps · face %2 fps")
      .arg(std::lround(s.body_fps))
      .arg(std::lround(s.face_fps));
}

// "420 KB", "1.3 MB".
QString byte_count(std::size_t bytes) {
  const double kilobytes = static_cast<double>(bytes) / 1000;
  // Decimal units: 420000 bytes give "420 KB", while 1300000 bytes are 1300 KB and go on to read
  // "1.3 MB".
  if (kilobytes < 1000) return QString("%1 KB").arg(std::lround(kilobytes));
  return QString("%1 MB").arg(kilobytes / 1000, 0, 'f', 1);
}

// What the light means while the link is up.
QString up_words(LightReason reason, const LinkStats& s, const state::SetUpRecord& set_up) {
  if (reason == LightReason::NotDriven)
    return " · no avatar is driven" +
           (set_up.reason.empty() ? QString() : ": " + escaped(set_up.reason));
  if (reason == LightReason::UnendedLine)
    return " · receiving " + byte_count(s.unended_line_bytes) + " without a line end";
  if (reason == LightReason::AllDropped) return " · every line dropped";
  // Without a time for the last frame, the link's silent time is shown instead.
  if (reason == LightReason::NoFrames)
    return QString(" · no frames for %1 s")
        .arg(s.seconds_since_frame.value_or(s.seconds_silent), 0, 'f', 1);
  return {};
}

// "the server closed the link 12 s ago"; empty before a link ended.
QString link_end(const LinkLife& link, double now) {
  if (link.ended_by().empty()) return {};
  // Clamped so that a `now` earlier than the recorded end reads as 0 s, not as a negative age.
  return QString(" · %1 %2 s ago")
      .arg(escaped(link.ended_by()))
      .arg(std::lround(std::max(0.0, now - link.ended_at())));
}

// Said until the next capture starts, whatever the link does meanwhile.
QString recording_note(bool recording_ended) {
  return recording_ended ? " · the recording ended with the link" : "";
}

QString after_the_link(const LinkLife& link, const LinkStats& s, double now) {
  QString text = link_end(link, now);
  if (link.state() == LinkState::Reconnecting && !link.failure().empty())
    text += " · last attempt: " + escaped(link.failure());
  // What the last link lost stays on show once it is down, its last line too.
  if (!drops(s).isEmpty()) text += " · last link" + drops(s);
  return text;
}

QString words(const LinkLife& link, LightReason reason, const LinkStats& s, double now,
              const state::SetUpRecord& set_up) {
  // Only Up uses `reason`. Connecting and Failed leave out how the previous link ended; Idle and
  // Down share the return below the switch.
  switch (link.state()) {
    case LinkState::Up:
      return "up" + up_words(reason, s, set_up) + rates(s) + drops(s);
    case LinkState::Connecting:
      return "connecting to " + escaped(link.server_text());
    case LinkState::Reconnecting:
      return QString("reconnecting to %1 (attempt %2)")
                 .arg(escaped(link.server_text()))
                 .arg(link.attempt()) +
             after_the_link(link, s, now);
    case LinkState::Failed:
      return "failed" + (link.failure().empty() ? QString() : ": " + escaped(link.failure()));
    case LinkState::Idle:
    case LinkState::Down:
      break;
  }
  return "down" + after_the_link(link, s, now);
}

// The length is passed along because a string_view need not end in a null character.
QString latin1(std::string_view name) {
  return QString::fromLatin1(name.data(), static_cast<int>(name.size()));
}

// The line as rich text; `stats` is link.health()'s at `now`.
QString link_status_text(const state::BridgeState& st, const LinkStats& stats, double now) {
  const auto& link = st.link;
  const auto light = core::link_light(link.state(), stats, st.set_up.finished);
  const QString dot =
      QString("<span style=\"color:%1\">&#9679;</span> ").arg(dot_colour(light.colour));
  // In these two states the line is about the attempt itself, so the note on an ended recording is
  // held back.
  const bool attempting =
      link.state() == LinkState::Connecting || link.state() == LinkState::Failed;
  const QString text = words(link, light.reason, stats, now, st.set_up) +
                       (attempting ? "" : recording_note(st.recording_ended));
  // A failure reads in the dot's colour. One argument a call: the
  // multi-argument arg() needs Qt 5.14 at run time.
  if (light.colour == LightColour::Red)
    return dot + QString("<span style=\"color:%1\">").arg(dot_colour(light.colour)) + text +
           "</span>";
  return dot + text;
}

void refresh(QLabel& label) {
  const auto& st = state::bridge();
  const double now = core::link_clock();
  auto stats = st.link.health().stats(now);
  // Worked out from the same state and statistics as the drawn text, so the properties set below
  // agree with the dot.
  const auto light = core::link_light(st.link.state(), stats, st.set_up.finished);
  // Both tests are needed: the flag hides a report that is still kept, and the second guards the
  // dereference.
  const QString take = st.take_on_show && st.last_take
                           ? QString::fromStdString(core::take_report_text(*st.last_take))
                           : QString();
  draw_status(label, link_status_text(st, stats, now), take);
  label.setProperty("linkState", latin1(core::link_state_name(st.link.state())));
  label.setProperty("light", latin1(core::light_colour_name(light.colour)));
  label.setProperty("reason", latin1(core::light_reason_name(light.reason)));
}

}  // namespace

// Call it once per label, since each call adds another timer. The first refresh is direct, so the
// line is not blank until the first tick.
void start_link_status_line(QLabel& label) {
  label.setTextFormat(Qt::RichText);
  fix_status_place(label);
  refresh(label);
  // Goes with the label it draws.
  auto* timer = new QTimer(&label);
  // The QPointer turns null when the label is destroyed, so a late tick draws nothing.
  QObject::connect(timer, &QTimer::timeout, timer, [shown = QPointer<QLabel>(&label)] {
    host::run_slot([&] {
      if (shown) refresh(*shown);
    });
  });
  timer->start(kRefreshMs);
}

}  // namespace orvinta::panel
