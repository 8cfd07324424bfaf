/*
 * Turns the argument list into options, help text or an error message, and leaves printing and the
 * exit status to the caller. The shared command-line helper fills the parser first; then
 * read_address() splits the one positional argument, and the flags are added to the options it
 * returns. The first problem found ends the reading, so a message names one mistake.
 */
#include "probe/probe_options.h"

#include <QCommandLineParser>

#include "command_line_start.h"

namespace orvinta::probe {
namespace {

// "host:port", the port a whole number from 1 to 65535; the host as typed.
std::optional<ProbeOptions> read_address(const QString& address) {
  // The last colon splits the address, so "::1:8765" gives host "::1" and port 8765. An index of
  // -1 means no colon and 0 an empty host; both are refused.
  const int colon = address.lastIndexOf(':');
  if (colon <= 0) return std::nullopt;
  bool ok = false;
  const uint port = address.mid(colon + 1).toUInt(&ok);
  if (!ok || port == 0 || port > 65535) return std::nullopt;
  ProbeOptions options;
  options.host = address.left(colon);
  options.port = static_cast<quint16>(port);
  return options;
}

// The names must match the strings given to is_set() and value_of() below. nullptr stands where a
// flag takes no value.
constexpr cli::OptionRow option_rows[] = {
    {"seconds", "N", "Stop after this many seconds (default: when the server closes the link)."},
    {"json", nullptr, "Write one JSON object per line instead of text."},
    {"strict", nullptr, "Fail a stream that gave any warning (exit status 5), for a server's CI."},
};

}  // namespace

std::variant<ProbeOptions, HelpRequested, QString> read_probe_options(
    const QStringList& arguments) {
  QCommandLineParser parser;
  parser.addPositionalArgument("HOST:PORT", "The capture server, e.g. 127.0.0.1:8765.");
  const auto start = cli::start_command_line(
      parser,
      "Connects to a capture server, decodes its stream as the Orvinta MoCap plug-in does, and "
      "prints frame rates once a second, every new reason a line was dropped, bytes that keep "
      "coming without a line end, when the server closed the link, and a warning (once each) "
      "for common mistakes the plug-in lets pass: a byte-order mark, UTF-16 text, angles in "
      "radians, bone positions far from the T-pose offsets, more frames a second than a "
      "capture device sends or long gaps, a link left open with no frame, a face frame under "
      "another type. Warnings never change what the plug-in applies.\n"
      "Exit status: 0 for a clean stream (with --strict: and no warning), 1 when lines were "
      "dropped, 2 when it could not connect, 3 for a bad command line, 4 when the link came up "
      "but no frame arrived, 5 with --strict when a clean stream gave a warning.",
      "Displays this help.", option_rows, arguments);
  // Help is settled before the positional arguments are counted, so asking for it needs no
  // HOST:PORT.
  if (start == cli::Start::Error) return parser.errorText();
  if (start == cli::Start::Help) return HelpRequested{parser.helpText()};
  const QStringList positional = parser.positionalArguments();
  if (positional.size() != 1) return QString("expected one HOST:PORT argument");
  auto options = read_address(positional.front());
  if (!options) return "not HOST:PORT with a port from 1 to 65535: " + positional.front();
  if (cli::is_set(parser, "seconds")) {
    bool ok = false;
    const QString text = cli::value_of(parser, "seconds");
    const double value = text.toDouble(&ok);
    // Written as !(value > 0) so that NaN is refused too. The upper limit keeps the later
    // conversion to int milliseconds in range: 1e6 s is 1,000,000,000 ms, under 2,147,483,647.
    if (!ok || !(value > 0) || value > 1e6) return "--seconds wants a positive number: " + text;
    options->seconds = value;
  }
  options->json = cli::is_set(parser, "json");
  options->strict = cli::is_set(parser, "strict");
  return *options;
}

}  // namespace orvinta::probe
