/*
 * Formats the events of a run as JSON or text and hands the lines to the sink. The report keeps no
 * history between calls: the caller decides what is new, and lines come out in the order of its
 * calls. An event is one line in JSON, while a drop, a warning or the summary can take several in
 * text.
 */
#include "probe/probe_report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "core/byte_order_mark.h"

namespace orvinta::probe {
namespace {

// Compact output has no line breaks, and JSON escapes those inside strings, so one object stays
// one line.
QString json_line(const QJsonObject& object) {
  return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Seconds to the millisecond: the clock says no more.
double milliseconds(double seconds) {
  // For example, 12.34567 becomes 12.346.
  return std::round(seconds * 1000.0) / 1000.0;
}

QStringList warning_names(const ProbeSummary& summary) {
  QStringList names;
  for (const auto& name : summary.warnings) names << QString::fromStdString(name);
  return names;
}

QString fixed(double value, int decimals = 1) {
  return QString::number(value, 'f', decimals);
}

}  // namespace

QString byte_amount(std::uint64_t bytes) {
  // Units are decimal and whole kilobytes round down: 16384 gives "16 KB", 999 gives "0 KB", and
  // 1,300,000 goes on to give "1.3 MB".
  if (bytes < 1000 * 1000) return QString::number(bytes / 1000) + " KB";
  return fixed(static_cast<double>(bytes) / 1e6) + " MB";
}

QString line_excerpt(std::string_view text, int characters) {
  // Decoding drops a leading byte-order mark; the report must show it.
  QString out;
  if (core::starts_with_byte_order_mark(text)) {
    out = "\\uFEFF";
    text.remove_prefix(core::kByteOrderMark.size());
    // The mark uses up one of the allowed characters, although its escape prints six.
    --characters;
  }
  // Bytes that are not valid UTF-8 decode to replacement characters, so a broken line still gives
  // an excerpt.
  const QString decoded = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  // The limit counts decoded UTF-16 units, not printed ones: a tab costs one of the 80 but prints
  // as two characters, and byte 0x1b costs one and prints as \x1b. The result can therefore be
  // longer than the limit.
  for (int i = 0; i < decoded.size() && i < characters; ++i) {
    const QChar c = decoded[i];
    if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (c.unicode() == core::kByteOrderMarkCodePoint)  // invisible otherwise
      out += "\\uFEFF";
    else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
      out += QString("\\x%1").arg(c.unicode(), 2, 16, QChar('0'));
    else
      out += c;
  }
  return out;
}

void ProbeReport::connected(const QString& server) {
  sink_(json_ ? json_line({{"event", "connected"}, {"server", server}}) : "connected to " + server);
}

void ProbeReport::connect_failed(const QString& server, const QString& error) {
  sink_(json_ ? json_line({{"event", "connect_failed"}, {"server", server}, {"error", error}})
              : "could not connect to " + server + ": " + error);
}

void ProbeReport::rates(double seconds, const core::LinkStats& s) {
  if (json_) {
    sink_(json_line({{"event", "rates"},
                     {"seconds", milliseconds(seconds)},
                     {"body_fps", s.body_fps},
                     {"face_fps", s.face_fps},
                     {"dropped_lines", static_cast<double>(s.dropped_lines)}}));
    return;
  }
  // Each arg() fills the lowest marker left, so the calls must keep the order of the markers. The
  // widths pad on the left, 12.3 at width 6 becoming "  12.3", to keep the columns level.
  sink_(QString("%1 s  body %2 fps  face %3 fps  dropped %4")
            .arg(fixed(seconds), 6)
            .arg(fixed(s.body_fps), 5)
            .arg(fixed(s.face_fps), 5)
            .arg(s.dropped_lines));
}

void ProbeReport::receiving_without_line_end(std::uint64_t bytes) {
  // QJsonValue takes no unsigned 64-bit integer, so the count goes in as a double, which is exact
  // up to 2^53.
  sink_(json_ ? json_line({{"event", "no_line_end"}, {"bytes", static_cast<double>(bytes)}})
              : "receiving " + byte_amount(bytes) + " without a line end");
}

void ProbeReport::link_closed(double seconds, const QString& error) {
  if (json_) {
    QJsonObject event{{"event", "link_closed"}, {"seconds", milliseconds(seconds)}};
    // The key is there only when the link broke, so a script can tell a plain close by its
    // absence.
    if (!error.isEmpty()) event["error"] = error;
    sink_(json_line(event));
    return;
  }
  const QString after = " after " + fixed(seconds) + " s";
  sink_(error.isEmpty() ? "the server closed the link" + after
                        : "the link broke" + after + ": " + error);
}

void ProbeReport::new_drop(const core::Drop& drop) {
  const QString reason = QString::fromStdString(core::describe(drop.reason));
  const QString excerpt = line_excerpt(drop.text);
  // JSON gives the line number, reason and excerpt as separate fields; text puts the excerpt on a
  // second line.
  if (json_) {
    sink_(json_line({{"event", "drop"},
                     {"line", static_cast<double>(drop.line)},
                     {"reason", reason},
                     {"text", excerpt}}));
    return;
  }
  sink_("dropped " + QString::fromStdString(core::describe(drop)));
  sink_("  > " + excerpt);
}

void ProbeReport::warning(const LintWarning& w) {
  const QString name = QString::fromStdString(w.name), text = QString::fromStdString(w.text),
                evidence = QString::fromStdString(w.evidence);
  if (json_) {
    sink_(json_line(
        {{"event", "warning"}, {"warning", name}, {"text", text}, {"evidence", evidence}}));
    return;
  }
  sink_("warning (" + name + "): " + text);
  sink_("  > " + evidence);
}

void ProbeReport::summary(const ProbeSummary& summary) {
  const auto& s = summary.stats;
  if (json_) {
    // QJsonObject sorts its keys, so the order in which reasons were first seen survives only in
    // the text form.
    QJsonObject reasons;
    for (const auto& [reason, count] : summary.reasons)
      reasons[QString::fromStdString(reason)] = static_cast<double>(count);
    sink_(json_line({{"event", "summary"},
                     {"seconds", milliseconds(summary.seconds)},
                     {"lines", static_cast<double>(summary.lines)},
                     {"body_frames", static_cast<double>(s.body_frames)},
                     {"face_frames", static_cast<double>(s.face_frames)},
                     {"dropped_lines", static_cast<double>(s.dropped_lines)},
                     {"reasons", reasons},
                     {"warnings", QJsonArray::fromStringList(warning_names(summary))},
                     {"unended_bytes", static_cast<double>(summary.unended_bytes)},
                     {"exit_code", summary.exit_code}}));
    return;
  }
  sink_(QString("summary: %1 s, %2 lines, %3 body frames, %4 face frames, %5 dropped")
            .arg(fixed(summary.seconds))
            .arg(summary.lines)
            .arg(s.body_frames)
            .arg(s.face_frames)
            .arg(s.dropped_lines));
  for (const auto& [reason, count] : summary.reasons)
    sink_(QString("  %1  %2").arg(count, 6).arg(QString::fromStdString(reason)));
  if (!summary.warnings.empty()) sink_("  warnings: " + warning_names(summary).join(", "));
  // At most one of these closing lines is printed. When both apply, the bytes without a line end
  // are named, since they say more than that no frame came; JSON carries both facts.
  if (summary.unended_bytes)
    sink_("  the last " + byte_amount(summary.unended_bytes) + " came without a line end");
  else if (summary.exit_code == kNoFrames)
    sink_("  no frame arrived");
}

}  // namespace orvinta::probe
