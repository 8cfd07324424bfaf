// The start every command of the project shares: options declared from a
// table of rows, a help option, and a parse that says whether to run, to
// print the help or to fail with the parser's message.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <span>

namespace orvinta::cli {

struct OptionRow {
  const char* name;
  const char* value_name;  // nullptr for a switch
  const char* help;
  const char* default_value = nullptr;
};

void add_option_rows(QCommandLineParser& parser, std::span<const OptionRow> rows);

enum class Start { Run, Help, Error };

// Sets the description, adds -h/--help (described by `help_help`) before the
// rows, and parses `arguments` (the program's name first). The help text and
// the error are the parser's own.
Start start_command_line(QCommandLineParser& parser, const QString& description,
                         const QString& help_help, std::span<const OptionRow> rows,
                         const QStringList& arguments);

// The value of the row option `name`, or whether it was given.
inline QString value_of(const QCommandLineParser& parser, const char* name) {
  return parser.value(QString::fromLatin1(name));
}
inline bool is_set(const QCommandLineParser& parser, const char* name) {
  return parser.isSet(QString::fromLatin1(name));
}

}  // namespace orvinta::cli
