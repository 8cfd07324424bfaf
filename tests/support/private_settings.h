// A test process that loads the plug-in keeps the studio's set-up in a
// folder of its own, made for the process and removed at its end: it never
// reads or writes the user's own settings, nor another test's. Call it in
// main, before anything reads settings; child processes inherit the folder.
#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

namespace orvinta::test {

inline void use_private_settings() {
  static QTemporaryDir folder;
  qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
}

}  // namespace orvinta::test
