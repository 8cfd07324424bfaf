#include "panel/link_status_text.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/link_light.h"

namespace orvinta::panel {
namespace {

const char* dot_colour(stream::LightColour colour) {
  constexpr const char* colours[] = {"#2e9d3a", "#e0a000", "#d03030", "#8a8a8a"};
  return colours[static_cast<int>(colour)];
}

QString escaped(const std::string& text) {
  return QString::fromStdString(text).toHtmlEscaped();
}

QString drops(const stream::LinkStats& s) {
  QString text;
  // The free text is filled in last, so a "%1" inside it is not taken for a placeholder.
  if (s.dropped_lines > 0)
    text += QString(" · dropped %1 · last: %2").arg(s.dropped_lines).arg(escaped(s.last_drop));
  // The host's own faults, apart from the server's.
  if (s.host_refused_frames > 0)
    text += QString(" · host refused %1 · last: %2")
                .arg(s.host_refused_frames)
                .arg(escaped(s.last_host_refusal));
  return text;
}

QString rates(const stream::LinkStats& s) {
  return QString(" · body %1 fps · face %2 fps")
      .arg(std::lround(s.body_fps))
      .arg(std::lround(s.face_fps));
}

// What the light means while the link is up.
QString up_words(stream::LightReason reason, const stream::LinkStats& s,
                 const SetUpRecord& set_up) {
  if (reason == stream::LightReason::NotDriven)
    return " · no avatar is driven" +
           (set_up.reason.empty() ? QString() : ": " + escaped(set_up.reason));
  if (reason == stream::LightReason::AllDropped) return " · every line dropped";
  if (reason == stream::LightReason::NoFrames)
    return QString(" · no frames for %1 s")
        .arg(s.seconds_since_frame.value_or(s.seconds_silent), 0, 'f', 1);
  return {};
}

// "the server closed the link 12 s ago"; empty before a link ended.
QString link_end(const LinkRecord& link, double now) {
  const std::string why = link_end_text(link);
  if (why.empty()) return {};
  return QString(" · %1 %2 s ago")
      .arg(escaped(why))
      .arg(std::lround(std::max(0.0, now - link.ended_at)));
}

// Said until the next capture starts, whatever the link does meanwhile.
QString recording_note(const LinkRecord& link) {
  return link.recording_ended ? " · the recording ended with the link" : "";
}

QString after_the_link(const LinkRecord& link, const stream::LinkStats& s, double now) {
  QString text = link_end(link, now);
  if (link.state == stream::LinkState::Reconnecting && !link.failure.empty())
    text += " · last attempt: " + escaped(link.failure);
  // What the last link lost stays on show once it is down, its last line too.
  if (!drops(s).isEmpty()) text += " · last link" + drops(s);
  return text + recording_note(link);
}

QString words(const LinkRecord& link, stream::LightReason reason, const stream::LinkStats& s,
              double now, const SetUpRecord& set_up) {
  switch (link.state) {
    case stream::LinkState::Up:
      return "up" + up_words(reason, s, set_up) + rates(s) + drops(s) + recording_note(link);
    case stream::LinkState::Connecting:
      return "connecting to " + escaped(server_text(link));
    case stream::LinkState::Reconnecting:
      return QString("reconnecting to %1 (attempt %2)")
                 .arg(escaped(server_text(link)))
                 .arg(link.attempt) +
             after_the_link(link, s, now);
    case stream::LinkState::Failed:
      return "failed" + (link.failure.empty() ? QString() : ": " + escaped(link.failure));
    case stream::LinkState::Down:
      break;
  }
  return "down" + after_the_link(link, s, now);
}

}  // namespace

QString link_status_text(const LinkRecord& link, const stream::LinkStats& stats, double now,
                         const SetUpRecord& set_up) {
  const auto light = stream::link_light(link.state, stats, set_up.finished);
  const QString dot =
      QString("<span style=\"color:%1\">&#9679;</span> ").arg(dot_colour(light.colour));
  const QString text = words(link, light.reason, stats, now, set_up);
  // A failure reads in the dot's colour. One argument a call: the
  // multi-argument arg() needs Qt 5.14 at run time.
  if (light.colour == stream::LightColour::Red)
    return dot + QString("<span style=\"color:%1\">").arg(dot_colour(light.colour)) + text +
           "</span>";
  return dot + text;
}

}  // namespace orvinta::panel
