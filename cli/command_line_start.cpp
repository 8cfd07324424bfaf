/*
 * Turns rows into parser options and reports the parse as a value, using parse() because process()
 * would print and exit by itself.
 */
#include "command_line_start.h"

namespace orvinta::cli {

void add_option_rows(QCommandLineParser& parser, std::span<const OptionRow> rows) {
  for (const OptionRow& row : rows) {
    QCommandLineOption option(QString::fromLatin1(row.name), QString::fromUtf8(row.help));
    // Naming a value is what makes the option take one.
    if (row.value_name) option.setValueName(QString::fromLatin1(row.value_name));
    if (row.default_value) option.setDefaultValue(QString::fromUtf8(row.default_value));
    parser.addOption(option);
  }
}

Start start_command_line(QCommandLineParser& parser, const QString& description,
                         const QString& help_help, std::span<const OptionRow> rows,
                         const QStringList& arguments) {
  parser.setApplicationDescription(description);
  const QCommandLineOption help({"h", "help"}, help_help);
  parser.addOption(help);
  add_option_rows(parser, rows);
  // Checked before help, so an unknown option given beside --help still yields Error.
  if (!parser.parse(arguments)) return Start::Error;
  return parser.isSet(help) ? Start::Help : Start::Run;
}

}  // namespace orvinta::cli
