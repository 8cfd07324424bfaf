/*
 * Runs the bridge tests under one Qt application and one embedded Python interpreter.
 */
#include <gtest/gtest.h>
#include <pybind11/embed.h>

#include <QApplication>
#include <cstdlib>

#include "embedded_rlpy.h"
#include "journal.h"
#include "private_settings.h"

ORVINTA_EMBED_RLPY()

int main(int argc, char** argv) {
  // QApplication reads this when built; a platform already set wins.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  orvinta::test::use_private_settings();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // Declared after app, so Python is finalized while the QApplication still exists.
  pybind11::scoped_interpreter python;
  // The tests read the calls the plug-in made.
  orvinta::standin::set_journal_enabled(true);
  return RUN_ALL_TESTS();
}
