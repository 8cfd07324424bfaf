// The probe's command line: HOST:PORT, --seconds N, --json, --strict.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace orvinta::probe {

struct ProbeOptions {
  QString host;
  quint16 port = 0;
  std::optional<double> seconds;  // none: until the server closes the link
  bool json = false;
  bool strict = false;  // a warning fails the run
};

struct HelpRequested {
  QString text;
};

// The options, the help text, or a message naming what is wrong. `arguments`
// includes the program's name first, as QCoreApplication::arguments() does.
std::variant<ProbeOptions, HelpRequested, QString> read_probe_options(const QStringList& arguments);

}  // namespace orvinta::probe
