/*
 * Builds the status line as HTML from the link's state, its failure text and its statistics. Every
 * result starts with the coloured dot and the state's name; a failed or down link returns early
 * with its reason or its losses, and only a link that is up goes on to rates, drops and silence.
 */
#include "panel/link_status_text.h"

#include <cmath>

namespace orvinta::panel {
namespace {

const char* dot_colour(stream::LinkState state) {
  // Indexed by the state's numeric value, so the colours must stay in the order of LinkState, and
  // a new state needs an entry here.
  constexpr const char* colours[] = {"#8a8a8a", "#e0a000", "#2e9d3a", "#d03030"};
  return colours[static_cast<int>(state)];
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

QString rates_and_drops(const stream::LinkStats& s) {
  return QString(" · body %1 fps · face %2 fps")
             .arg(std::lround(s.body_fps))
             .arg(std::lround(s.face_fps)) +
         drops(s);
}

}  // namespace

QString link_status_text(stream::LinkState state, const std::string& failure,
                         const stream::LinkStats& stats) {
  const QString dot = QString("<span style=\"color:%1\">&#9679;</span> ").arg(dot_colour(state));
  const QString name = QString::fromUtf8(stream::link_state_name(state).data(),
                                         static_cast<int>(stream::link_state_name(state).size()));
  if (state == stream::LinkState::Failed) {
    QString text = name + (failure.empty() ? QString() : ": " + escaped(failure));
    // One argument a call: the multi-argument arg() needs Qt 5.14 at run time.
    return dot + QString("<span style=\"color:%1\">").arg(dot_colour(state)) + text + "</span>";
  }
  // What the last link lost stays on show once it is down, its last line too.
  if (state == stream::LinkState::Down && !drops(stats).isEmpty())
    return dot + name + " · last link" + drops(stats);
  if (state != stream::LinkState::Up) return dot + name;
  QString text = dot + name + rates_and_drops(stats);
  // At exactly 0.5 s nothing is added yet; 1.26 s of silence reads "1.3 s".
  if (stats.seconds_silent > kSilentAfterSeconds)
    text += QString(" · no frames for %1 s").arg(stats.seconds_silent, 0, 'f', 1);
  return text;
}

}  // namespace orvinta::panel
