// The command's options: declared on a QCommandLineParser, read into SimOptions.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <variant>

#include "simulator/sim_options.h"

namespace orvinta::sim {

void add_options(QCommandLineParser& parser);

// The options, or a message naming the bad value.
std::variant<SimOptions, QString> read_options(const QCommandLineParser& parser);

}  // namespace orvinta::sim
