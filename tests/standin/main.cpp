// One interpreter for the whole binary, with RLPy built in, and the Qt
// application every part of RLPy expects.
#include <gtest/gtest.h>

#include <QApplication>

#include "embedded_rlpy.h"

ORVINTA_EMBED_RLPY()

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  pybind11::scoped_interpreter interpreter;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
