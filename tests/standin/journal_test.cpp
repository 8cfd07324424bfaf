#include "journal.h"

#include <pybind11/stl.h>

#include "rlpy_fixture.h"

namespace standin = orvinta::standin;

TEST_F(rlpy, journal_records_calls_with_their_arguments_and_enumerators_by_name) {
  run(R"(
avatar = RLPy.RScene.GetAvatars()[0]
face = avatar.GetFaceComponent()
face.GetExpressionNames("", True)
manager = RLPy.RGlobal.GetMocapManager()
device = manager.AddBodyDevice("BodyDevice")
frame = [0.0] * 354
device.ProcessData(0, frame)
manager.Start(RLPy.EMocapState_Preview)
)");
  const auto& j = standin::journal();
  ASSERT_EQ(journal_calls(),
            (std::vector<std::string>{"RScene.GetAvatars", "RIAvatar.GetFaceComponent",
                                      "RIFaceComponent.GetExpressionNames",
                                      "RGlobal.GetMocapManager", "RIMocapManager.AddBodyDevice",
                                      "RIBodyDevice.ProcessData", "RIMocapManager.Start"}));
  EXPECT_EQ(j[0].args.size(), 0u);
  // Arguments leave out the object the method was called on.
  EXPECT_TRUE(j[2].args.equal(py::make_tuple("", true)));
  EXPECT_TRUE(j[4].args.equal(py::make_tuple("BodyDevice")));
  // A frame is kept as its packed numbers, not as the caller's list.
  const py::object kept = j[5].args[1];
  // Being a separate object, the kept frame does not change if the script later reuses its list.
  EXPECT_FALSE(kept.is(py::object(scope["frame"])));
  EXPECT_EQ(py::str(kept.attr("typecode")).cast<std::string>(), "d");
  EXPECT_EQ(kept.cast<std::vector<double>>(), std::vector<double>(354, 0.0));
  // The enumerator is stored as its name, so it compares equal to a plain string.
  EXPECT_TRUE(j[6].args.equal(py::make_tuple("EMocapState_Preview")));
}

TEST_F(rlpy, journal_records_constructors_by_class_name) {
  run(R"(
RLPy.RTcpClient()
RLPy.RFacialSetting()
RLPy.RTcpCallback()
)");
  EXPECT_EQ(journal_calls(),
            (std::vector<std::string>{"RTcpClient", "RFacialSetting", "RTcpCallback"}));
  for (const auto& e : standin::journal()) EXPECT_EQ(e.args.size(), 0u);
}

// Calls to the journal's own controls are not recorded: the list is empty right after clearing,
// and after switching back on it holds GetAvatars alone.
TEST_F(rlpy, journal_clears_and_can_be_switched_off) {
  run("RLPy.RScene.GetAvatars()");
  EXPECT_EQ(eval("len(RLPy.standin.journal())").cast<int>(), 1);
  run("RLPy.standin.clear_journal()");
  EXPECT_TRUE(standin::journal().empty());
  run("RLPy.standin.set_journal_enabled(False); RLPy.RScene.GetAvatars()");
  EXPECT_TRUE(standin::journal().empty());
  run("RLPy.standin.set_journal_enabled(True); RLPy.RScene.GetAvatars()");
  EXPECT_EQ(journal_calls(), std::vector<std::string>{"RScene.GetAvatars"});
}

TEST_F(rlpy, journal_is_bounded_and_drops_the_oldest_first) {
  // Ten more than fit, so the oldest entries have to go.
  const std::size_t total = standin::kJournalCapacity + 10;
  for (std::size_t i = 0; i < total; ++i)
    standin::journal_append("Call", py::make_tuple(static_cast<long>(i)));
  const auto& j = standin::journal();
  // An upper bound rather than an exact size, so dropping several entries at once also passes.
  ASSERT_LE(j.size(), standin::kJournalCapacity);
  EXPECT_EQ(j.back().args[0].cast<std::size_t>(), total - 1);
  // Contiguous: exactly the newest entries are kept.
  EXPECT_EQ(j.front().args[0].cast<std::size_t>(), total - j.size());
}
