/*
 * Declares the simulator's options from one table and turns a parsed command line into SimOptions,
 * or into a message about a bad value. read_options looks each option up by a string literal,
 * which must match the name in the table. Reader wraps the parser: its number and count getters
 * return nothing for an absent and for a bad value alike, and only the bad one leaves an error.
 * read_options tests that error once, after reading everything.
 */
#include "simulator/command_line.h"

#include <cmath>
#include <limits>

#include "command_line_start.h"

namespace orvinta::sim {
namespace {

// Name, value placeholder and help text; a null placeholder marks a switch that takes no value.
constexpr cli::OptionRow option_rows[] = {
    {"host", "address", "IP address to listen on (default 127.0.0.1)."},
    {"port", "port", "Port to listen on, 0 for a free one (default 8765)."},
    {"body-rate", "fps", "Body frames per second, 0 for none (default 60, or a BVH file's rate)."},
    {"face-rate", "fps", "Face frames per second, 0 for none (default 60)."},
    {"full-speed", nullptr, "Write as fast as each client reads, ignoring the rates' clock."},
    {"source", "source", "builtin, bvh:<file> or stream:<file> (default builtin)."},
    {"up-axis", "axis",
     "The BVH file's up axis: x, y, z, -x, -y or -z (default: read from its rest pose, the "
     "hips-to-head chain)."},
    {"bone-map", "file",
     "Which BVH joint drives which bone, one 'joint = bone' a line, for a capture whose joint "
     "names are not recognised (format above)."},
    {"list-matches", nullptr,
     "List each joint of a BVH file with the bone it drives, the bones left at rest, and a "
     "warning for a matched bone of zero length in the file (also for a file it refuses), "
     "then end without serving."},
    {"record", "file", "Write every line sent to the first client to this file."},
    {"duration", "seconds", "Stop after this many seconds."},
    {"frames", "n",
     "Send each client this many frames in all, body and face together, then close; the server "
     "stops when the last such client is done."},
    {"no-loop", nullptr, "Play a BVH or recorded take once instead of looping."},
    {"stats", nullptr, "Print frames, bytes and clients once a second."},
    {"fault-split", "p", "Probability that a frame is written in 2-3 separate pieces."},
    {"fault-malformed", "p", "Probability of a malformed JSON line before a frame."},
    {"fault-bad-utf8", "p", "Probability of a line with an invalid UTF-8 byte before a frame."},
    {"fault-bom", "p",
     "Probability that a frame is written behind a byte-order mark (1: every line), which the "
     "plug-in drops."},
    {"fault-drop-after", "n", "Close each link after n frames."},
    {"seed", "n", "Seed of the fault generator (default 1)."},
};

struct Reader {
  const QCommandLineParser& parser;
  QString error;

  bool has(const char* name) const { return parser.isSet(QString::fromLatin1(name)); }
  QString text(const char* name) const { return parser.value(QString::fromLatin1(name)); }

  // Keeps the first error only, in the order read_options reads, not the order typed: with both
  // --seed x and --port 70000 the message is about the port.
  void fail(const char* name, const QString& why) {
    if (error.isEmpty()) error = QStringLiteral("--%1: %2").arg(name, why);
  }

  std::optional<double> number(const char* name, double low, double high) {
    if (!has(name)) return std::nullopt;
    bool ok = false;
    const double v = text(name).toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < low || v > high) {
      fail(name,
           QStringLiteral("'%1' is not a number from %2 to %3").arg(text(name)).arg(low).arg(high));
      return std::nullopt;
    }
    return v;
  }

  // For values that may exceed what a double holds exactly, such as seeds; "3.5" is refused rather
  // than rounded.
  std::optional<std::uint64_t> count(const char* name) {
    if (!has(name)) return std::nullopt;
    bool ok = false;
    const qulonglong v = text(name).toULongLong(&ok);
    if (!ok) {
      fail(name, QStringLiteral("'%1' is not a whole number").arg(text(name)));
      return std::nullopt;
    }
    return v;
  }

  void source(SimOptions& o) {
    if (!has("source")) return;
    const QString source_text = text("source");
    if (source_text == "builtin") return;
    for (auto [prefix, type] :
         {std::pair{"bvh:", SourceType::Bvh}, std::pair{"stream:", SourceType::Stream}}) {
      // A bare "bvh:" has no path, so it is skipped here and ends in the error below.
      if (!source_text.startsWith(QLatin1String(prefix)) ||
          source_text.size() == int(strlen(prefix)))
        continue;
      o.source = type;
      // Everything after the prefix is the path, later colons included: "bvh:C:/walk.bvh" gives
      // "C:/walk.bvh".
      o.source_path = source_text.mid(static_cast<int>(strlen(prefix)));
      return;
    }
    fail("source",
         QStringLiteral("'%1' is not builtin, bvh:<file> or stream:<file>").arg(source_text));
  }
};

// Upper bound accepted for both the body and the face rate.
constexpr double kMaxRate = 100000.0;

}  // namespace

void add_options(QCommandLineParser& parser) {
  cli::add_option_rows(parser, option_rows);
}

std::variant<SimOptions, QString> read_options(const QCommandLineParser& parser) {
  SimOptions o;
  Reader in{parser, {}};
  if (in.has("host")) o.host = in.text("host");
  if (auto port = in.number("port", 0, 65535)) {
    // number() lets 80.5 through as in range. The cast below still runs then, but its result is
    // dropped because the error is returned at the end.
    if (*port != std::floor(*port)) in.fail("port", QStringLiteral("not a whole number"));
    o.port = static_cast<std::uint16_t>(*port);
  }
  // Stays empty when not given, unlike the face rate, because the default depends on the source: a
  // BVH file brings its own rate. An explicit 0 means no body frames and must stay distinct from
  // that.
  o.body_rate = in.number("body-rate", 0, kMaxRate);
  o.face_rate = in.number("face-rate", 0, kMaxRate).value_or(kDefaultRate);
  o.full_speed = in.has("full-speed");
  in.source(o);
  if (in.has("up-axis")) {
    o.bvh_up = standin::signed_axis_named(in.text("up-axis").toStdString());
    if (!o.bvh_up)
      in.fail("up-axis",
              QStringLiteral("'%1' is not x, y, z, -x, -y or -z").arg(in.text("up-axis")));
  }
  o.record_path = in.text("record");
  o.bone_map_path = in.text("bone-map");
  o.list_matches = in.has("list-matches");
  o.duration_s = in.number("duration", 0, 1e7);
  o.frames = in.count("frames");
  o.loop = !in.has("no-loop");
  o.stats = in.has("stats");
  // An absent fault option becomes probability 0, so faults appear only when asked for.
  o.faults.split = in.number("fault-split", 0, 1).value_or(0.0);
  o.faults.malformed = in.number("fault-malformed", 0, 1).value_or(0.0);
  o.faults.bad_utf8 = in.number("fault-bad-utf8", 0, 1).value_or(0.0);
  o.faults.byte_order_mark = in.number("fault-bom", 0, 1).value_or(0.0);
  o.faults.drop_after = in.count("fault-drop-after");
  o.seed = in.count("seed").value_or(1);
  // Must come after the last read: the defaults filled in by value_or hide a bad value, and only
  // the error tells it from an absent one.
  if (!in.error.isEmpty()) return in.error;
  return o;
}

}  // namespace orvinta::sim
