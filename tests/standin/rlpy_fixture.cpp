/*
 * Gives each test a fresh Python namespace and resets the state that outlasts a test. Code given
 * to run and eval shares the one `scope` dict, so names bound by one call are visible to the next.
 */
#include "rlpy_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "avatar_scene.h"
#include "journal.h"
#include "mocap_manager.h"
#include "refusals.h"

namespace standin = orvinta::standin;

void rlpy::SetUp() {
  scope = py::dict();
  scope["__builtins__"] = py::module_::import("builtins");
  scope["RLPy"] = py::module_::import("RLPy");
  standin::set_scene(standin::default_scene());
  auto& manager = standin::MocapManagerModel::instance();
  manager.stop();
  manager.remove_all_devices();
  // The manager outlives a single test, so a callback left set could be called after the locals it
  // captured are gone.
  manager.on_take_finished = nullptr;
  manager.on_frame = nullptr;
  standin::set_journal_enabled(true);
  // Cleared last, so nothing the steps above record reaches the test.
  standin::clear_journal();
  standin::clear_refusals();
}

void rlpy::TearDown() {
  scope = py::dict();
  standin::clear_journal();
}

void rlpy::run(const std::string& code) {
  py::exec(code, scope);
}

py::object rlpy::eval(const std::string& expression) {
  return py::eval(expression, scope);
}

std::string rlpy::error_of(const std::string& statement) {
  try {
    run(statement);
  } catch (py::error_already_set& e) {
    return py::str(e.type().attr("__name__"));
  }
  return "";
}

std::vector<std::string> rlpy::journal_calls() const {
  std::vector<std::string> calls;
  for (const auto& e : standin::journal()) calls.push_back(e.call);
  return calls;
}

bool pump_until(const std::function<bool()>& done, int limit_ms) {
  QElapsedTimer timer;
  timer.start();
  // The condition is tested before the clock, so one met during the last pump still counts.
  while (!done()) {
    if (timer.elapsed() > limit_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}
