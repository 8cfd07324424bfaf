// The host's in-process tests need what the host has: a QApplication and the
// embedded interpreter, for the whole run.
#include <gtest/gtest.h>
#include <pybind11/embed.h>

#include <QApplication>

#include "private_settings.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  orvinta::test::use_private_settings();
  QApplication app(argc, argv);
  pybind11::scoped_interpreter python;
  return RUN_ALL_TESTS();
}
