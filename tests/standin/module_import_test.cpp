#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

// The built extension module, imported by the system interpreter with no
// display around: it must make its own offscreen application, and journals
// nothing until a test asks for it.
TEST(rlpy_module, imports_into_the_plain_system_python) {
  const QString dir = qEnvironmentVariable("ORVINTA_STANDIN_PYTHON_DIR");
  ASSERT_FALSE(dir.isEmpty());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
  const QString script = QString(R"(
import sys
sys.path.insert(0, %1)
import RLPy
assert RLPy.standin.journal() == []
RLPy.standin.set_journal_enabled(True)
assert RLPy.RUi.GetMainWindow() != 0
menu = RLPy.RUi.AddMenu("Merrowdale Tech", RLPy.EMenu_Plugins)
assert menu != 0
assert RLPy.RScene.GetAvatars()[0].GetName()
RLPy.RGlobal.GetMocapManager().Start(RLPy.EMocapState_Preview)
assert RLPy.standin.mocap_state() == "preview"
assert RLPy.standin.journal()[0] == ("RUi.GetMainWindow", ())
print("ok")
)")
                             .arg("'" + dir + "'");
  QProcess python;
  python.setProcessEnvironment(env);
  python.start(ORVINTA_SYSTEM_PYTHON, {"-c", script});
  ASSERT_TRUE(python.waitForFinished(60000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  EXPECT_EQ(python.readAllStandardOutput().trimmed().toStdString(), "ok");
}
