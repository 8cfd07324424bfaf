#include <QTemporaryDir>
#include <fstream>
#include <set>

#include "avatar_scene.h"
#include "core/face_weight_tables.h"
#include "rlpy_fixture.h"

namespace standin = orvinta::standin;

namespace {

std::string write_file(const QTemporaryDir& dir, const char* name, const std::string& text) {
  const std::string path = dir.filePath(name).toStdString();
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // path is returned. Writing the same name again replaces the old content.
  std::ofstream(path) << text;
  return path;
}

}  // namespace

TEST_F(rlpy, default_scene_covers_supported_and_unsupported_profiles) {
  struct Row {
    const char* set;
    std::size_t count;
  };
  const Row rows[] = {{"CC4 Standard", 65},
                      {"CC4 Extended", 144},
                      {"IC7 Standard", 132},
                      {"CC5 MetaHuman", 227},
                      {"Custom Rig", 40}};
  const auto avatars = standin::default_scene();
  // Stops the test on a mismatch, because the loop below uses the avatar's index to read `rows`.
  ASSERT_EQ(avatars.size(), std::size(rows));
  EXPECT_GE(orvinta::core::profile_index(avatars[0].expression_set), 0);
  for (std::size_t i = 0; i < avatars.size(); ++i) {
    SCOPED_TRACE(avatars[i].name);
    EXPECT_EQ(avatars[i].expression_set, rows[i].set);
    EXPECT_EQ(avatars[i].expressions.size(), rows[i].count);
    // A set drops duplicates, so a repeated name would make it smaller than the row's count.
    const std::set<std::string> unique(avatars[i].expressions.begin(),
                                       avatars[i].expressions.end());
    EXPECT_EQ(unique.size(), rows[i].count);
  }
}

TEST_F(rlpy, made_up_expression_names_follow_the_weight_that_drives_them) {
  const auto names = standin::make_expression_names("CC4 Standard", 65);
  // cc4_standard_mapping: entry 6 is driven by weight 0, entry 50 by none.
  EXPECT_EQ(names[6], "eyeBlinkLeft");
  // The number in a generic name counts from one and is padded to three digits: index 50 gives
  // 051.
  EXPECT_EQ(names[50], "Expression_051");
  // A set of another size gets generic names only.
  EXPECT_EQ(standin::make_expression_names("CC4 Standard", 3),
            (std::vector<std::string>{"Expression_001", "Expression_002", "Expression_003"}));
}

TEST_F(rlpy, scene_file_gives_the_avatars_in_order) {
  QTemporaryDir dir;
  // The two avatars use the two ways to describe expressions: Ana lists her names, which must come
  // back unchanged, while Ben gives only a count and gets 65 made-up ones.
  const std::string path = write_file(dir, "scene.json", R"({"avatars": [
    {"name": "Ana", "expression_set": "Odd Set", "expressions": ["smile", "frown"]},
    {"name": "Ben", "expression_set": "CC4 Standard", "expression_count": 65}]})");
  scope["path"] = path;
  run(R"(
RLPy.standin.load_scene(path)
avatars = RLPy.RScene.GetAvatars()
got = [(a.GetName(), a.GetFaceComponent().GetExpressionSetUid(),
        len(a.GetFaceComponent().GetExpressionNames("", True))) for a in avatars]
first_names = avatars[0].GetFaceComponent().GetExpressionNames("", True)
fresh_list = RLPy.RScene.GetAvatars() is not avatars
)");
  EXPECT_TRUE(eval("got == [('Ana', 'Odd Set', 2), ('Ben', 'CC4 Standard', 65)]").cast<bool>());
  EXPECT_TRUE(eval("first_names == ['smile', 'frown']").cast<bool>());
  EXPECT_TRUE(eval("fresh_list").cast<bool>());
  run("RLPy.standin.use_default_scene()");
  EXPECT_EQ(eval("RLPy.RScene.GetAvatars()[0].GetName()").cast<std::string>(), "Kevin");
}

TEST_F(rlpy, scene_file_errors_name_the_file_and_the_fault) {
  struct Case {
    const char* text;  // null: no such file
    const char* fault;
  };
  // Each text gets one step further than the one before: no file, cut-off JSON, valid JSON of the
  // wrong shape, then an avatar with no name, with neither names nor a count, with a negative
  // count, and with a number among its names.
  const Case cases[] = {
      {nullptr, "scene file"},
      {"{\"avatars\": [", "not JSON"},
      {"[1, 2]", "\"avatars\" array"},
      {R"({"avatars": [{"expression_set": "X", "expressions": []}]})", "\"name\""},
      {R"({"avatars": [{"name": "A", "expression_set": "X"}]})", "\"expression_count\""},
      {R"({"avatars": [{"name": "A", "expression_set": "X", "expression_count": -2}]})",
       "whole number"},
      {R"({"avatars": [{"name": "A", "expression_set": "X", "expressions": [1]}]})",
       "array of strings"},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const std::string path =
        c.text ? write_file(dir, "bad.json", c.text) : dir.filePath("missing.json").toStdString();
    try {
      standin::load_scene_file(path);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
    }
  }
  // From Python the same fault is a RuntimeError, and the scene stays.
  scope["path"] = dir.filePath("missing.json").toStdString();
  run(R"(
try:
    RLPy.standin.load_scene(path)
    raised = ""
except RuntimeError as e:
    raised = str(e)
)");
  EXPECT_NE(eval("raised").cast<std::string>().find("missing.json"), std::string::npos);
  // Five is the size of the default scene that SetUp installed, so the failed load replaced
  // nothing.
  EXPECT_EQ(standin::scene().size(), 5u);
}
