/*
 * Checks the simulator's command line at two levels. The first tests hand argument lists to the
 * option reader in this process and look at the options or the error text it gives back. The later
 * ones start the built command as a child process and judge it by exit code, stdout and stderr,
 * with input files made from an installed capture in a temporary directory. Children that serve
 * listen on port 0, so the system picks a free port, and a test that needs the number reads it
 * from the first line printed. Runs are bounded by options, by a refusal or by the test ending
 * them.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "capture_variants.h"
#include "simulator/bvh_parser.h"
#include "simulator/command_line.h"
#include "stream_client.h"

namespace orvinta::sim {
namespace {

// Both kinds of refusal come back as the QString alternative: those of QCommandLineParser itself,
// such as an unknown option, and those of read_options, which judges the values. The program name
// goes in front because the parser takes the first entry for the executable and skips it; without
// it the first option would be lost.
std::variant<SimOptions, QString> parse(QStringList args) {
  QCommandLineParser parser;
  add_options(parser);
  args.prepend("orvinta-capture-sim");
  if (!parser.parse(args)) return parser.errorText();
  return read_options(parser);
}

TEST(command_line, defaults_match_the_panel) {
  // std::get throws when the variant holds an error text, so an unexpected refusal fails the test
  // here instead of comparing fields that do not exist.
  const auto o = std::get<SimOptions>(parse({}));
  EXPECT_EQ(o.host, "127.0.0.1");
  EXPECT_EQ(o.port, 8765);
  EXPECT_FALSE(o.body_rate);
  EXPECT_EQ(o.face_rate, 60.0);
  EXPECT_EQ(o.source, SourceType::Builtin);
  EXPECT_TRUE(o.loop);
  EXPECT_FALSE(o.frames);
}

TEST(command_line, reads_values) {
  // Several values sit at an edge on purpose: port 0 and rate 0 are accepted, the path keeps its
  // space, and "-Z" is taken as the value of --up-axis although it starts with a dash like an
  // option.
  const auto o = std::get<SimOptions>(parse({"--port",
                                             "0",
                                             "--body-rate",
                                             "240",
                                             "--face-rate",
                                             "0",
                                             "--source",
                                             "bvh:/tmp/a b.bvh",
                                             "--frames",
                                             "100",
                                             "--fault-split",
                                             "0.5",
                                             "--fault-drop-after",
                                             "7",
                                             "--seed",
                                             "9",
                                             "--full-speed",
                                             "--no-loop",
                                             "--up-axis",
                                             "-Z"}));
  EXPECT_EQ(o.port, 0);
  EXPECT_EQ(o.body_rate, 240.0);
  EXPECT_EQ(o.face_rate, 0.0);
  EXPECT_EQ(o.source, SourceType::Bvh);
  EXPECT_EQ(o.source_path, "/tmp/a b.bvh");
  EXPECT_EQ(o.frames, 100u);
  EXPECT_EQ(o.faults.split, 0.5);
  EXPECT_EQ(o.faults.drop_after, 7u);
  EXPECT_EQ(o.seed, 9u);
  EXPECT_TRUE(o.full_speed);
  EXPECT_FALSE(o.loop);
  // An axis is an index and a sign: z is index 2 and the minus gives -1. The capital letter is
  // read like a small one.
  EXPECT_EQ(o.bvh_up, (standin::SignedAxis{2, -1}));
}

TEST(command_line, rejects_bad_values_by_name) {
  // The message is a piece the error text must contain, mostly the option's name, so that the user
  // sees which one to correct. The unknown option in the last row is refused by the parser; the
  // other rows pass it and are refused by read_options for their value.
  const struct {
    QStringList args;
    const char* message;
  } rows[] = {
      {{"--port", "70000"}, "--port"},
      {{"--port", "80.5"}, "--port"},
      {{"--body-rate", "fast"}, "--body-rate"},
      {{"--face-rate", "-1"}, "--face-rate"},
      {{"--fault-split", "1.5"}, "--fault-split"},
      {{"--frames", "-3"}, "--frames"},
      {{"--source", "bvh:"}, "--source"},
      {{"--source", "mp4:x"}, "--source"},
      {{"--up-axis", "w"}, "--up-axis: 'w' is not x, y, z"},
      {{"--no-such-option"}, "no-such-option"},
  };
  for (const auto& row : rows) {
    const auto result = parse(row.args);
    // ASSERT, since the std::get below would throw if a bad value had been accepted.
    ASSERT_TRUE(std::holds_alternative<QString>(result)) << row.message;
    EXPECT_TRUE(std::get<QString>(result).contains(row.message))
        << std::get<QString>(result).toStdString();
  }
}

struct CommandRun {
  int exit_code;
  QString out, err;
};

// Runs the command to its end and collects both streams; QProcess buffers them while it waits, so
// a long listing cannot block the child. The arguments must make the run end by itself within
// kHangBoundMs. The check is an EXPECT because gtest's ASSERT macros return void and cannot stand
// in a function with a result.
CommandRun run_command(const QStringList& args) {
  QProcess p;
  p.start(ORVINTA_CAPTURE_SIM, args);
  EXPECT_TRUE(p.waitForFinished(kHangBoundMs));
  return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

TEST(capture_sim_command, help_lists_the_options) {
  const CommandRun r = run_command({"--help"});
  EXPECT_EQ(r.exit_code, 0);
  // Besides option names this looks for the bone map's line format and for one bone name, since a
  // user writing a map needs both from the help.
  for (const char* option :
       {"--port", "--source", "--fault-split", "--full-speed", "--record", "--bone-map",
        "--up-axis", "--list-matches", "one 'joint = bone' a line", "lefthandmiddle1"})
    EXPECT_TRUE(r.out.contains(option)) << option;
}

// 01_01 with every joint renamed: nothing the simulator knows is left.
QString renamed_capture(const QTemporaryDir& dir) {
  // An empty path means the capture could not be read or the copy not written; callers skip their
  // test on it.
  QFile source("/usr/share/assimp/models/BVH/01_01.bvh");
  if (!source.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(source.readAll());
  // Only the name after the keyword changes: "JOINT LHipJoint" becomes "JOINT ThingLHipJoint". End
  // Sites, offsets, channels and motion stay as they are, so the names are the sole reason for a
  // failed match.
  text.replace(QRegularExpression("(ROOT|JOINT) (\\w+)"), "\\1 Thing\\2");
  const QString path = dir.filePath("renamed.bvh");
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return {};
  // The file is flushed and closed when `out` goes out of scope on return, before a caller starts
  // the child that reads it.
  out.write(text.toUtf8());
  return path;
}

TEST(capture_sim_command, fails_cleanly) {
  // Removes its directory when destroyed, so it has to outlive every run that reads the renamed
  // capture.
  QTemporaryDir dir;
  const QString renamed = renamed_capture(dir);
  if (renamed.isEmpty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  // Rows with the same arguments check separate parts of one error text. A rate of 0 is valid for
  // either stream alone; only both together leave nothing to send.
  const struct {
    QStringList args;
    const char* message;
  } rows[] = {
      {{"--port", "x"}, "--port"},
      {{"--source", "bvh:/nonexistent.bvh"}, "cannot read /nonexistent.bvh"},
      {{"--host", "not-an-address"}, "not an IP address"},
      {{"--body-rate", "0", "--face-rate", "0"}, "nothing to send"},
      {{"--source", "bvh:" + renamed}, "cannot play it, the hips or a limb is missing"},
      {{"--source", "bvh:" + renamed}, "matched 0 of 59 bones; not found: hips spine neck head"},
      {{"--source", "bvh:" + renamed}, "the joint names recognised are those of CMU and Motion"},
      {{"--source", "bvh:" + renamed}, "give a bone map with --bone-map <file> (see --help)"},
      {{"--source", "bvh:" + renamed, "--bone-map", "/nonexistent.map"},
       "cannot read /nonexistent.map"},
  };
  for (const auto& row : rows) {
    const CommandRun r = run_command(row.args);
    EXPECT_EQ(r.exit_code, 1) << row.message;
    EXPECT_TRUE(r.err.contains(row.message)) << r.err.toStdString();
  }
  // Asked for, the match of a refused file is listed too, to write a bone map from.
  const CommandRun listed = run_command({"--list-matches", "--source", "bvh:" + renamed});
  EXPECT_EQ(listed.exit_code, 1);
  // Children are indented two spaces more than their parent, and the hips' child must follow
  // directly, so the order of the listing is checked too.
  EXPECT_TRUE(listed.out.contains("  ThingHips -> no bone\n    ThingLHipJoint -> no bone\n"))
      << listed.out.toStdString();
}

// The renamed capture plays once a bone map names its joints; a map that
// names a joint the capture lacks is refused with the map's line.
TEST(capture_sim_command, bone_map_plays_renamed_joints) {
  QTemporaryDir dir;
  const QString renamed = renamed_capture(dir);
  if (renamed.isEmpty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  std::string map = "# 01_01 renamed\n";
  for (const char* side : {"Left", "Right"})
    for (const char* part : {"UpLeg", "Leg", "Foot", "Shoulder", "Arm", "ForeArm", "Hand"}) {
      std::string bone = std::string(side) + part;
      // Bone names are all lower case while joint names keep their capitals, giving
      // "ThingLeftUpLeg = leftupleg". The cast is needed because tolower is undefined for negative
      // char values.
      for (char& c : bone) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      map += "Thing" + std::string(side) + part + " = " + bone + "\n";
    }
  map +=
      "ThingHips = hips\nThingSpine = spine\nThingSpine1 = spine1\nThingNeck = neck\n"
      "ThingHead = head\n";
  const QString map_path = testing::write_file(dir, "renamed.map", map);
  // With --duration 0 the run loads the capture, reports the match and ends without waiting for a
  // client.
  const CommandRun played = run_command(
      {"--port", "0", "--duration", "0", "--source", "bvh:" + renamed, "--bone-map", map_path});
  EXPECT_EQ(played.exit_code, 0) << played.err.toStdString();
  EXPECT_TRUE(played.out.contains("matched 19 of 59 bones; every main bone found"))
      << played.out.toStdString();

  const QString wrong = testing::write_file(dir, "wrong.map", map + "ThingTail = spine2\n");
  const CommandRun refused = run_command(
      {"--port", "0", "--duration", "0", "--source", "bvh:" + renamed, "--bone-map", wrong});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_TRUE(refused.err.contains("wrong.map: line 21: the capture has no joint 'ThingTail'"))
      << refused.err.toStdString();
}

// Files that are wrong in one way each, made from a real capture: each is
// refused in one line that names the file, what is wrong and where, or plays
// with what was done said on stdout.
TEST(capture_sim_command, troublesome_files) {
  const std::string cmu = testing::cmu_capture("01_01.bvh");
  if (cmu.empty()) GTEST_SKIP() << "assimp-testmodels is not installed";
  // The turn takes the up direction from +y to +z and the facing from +z to -y, which is what the
  // first row expects to be reported.
  const std::string z_up = testing::bvh_text(testing::turned_clip(
      std::get<BvhClip>(parse_bvh(cmu)), {{0, 2, 1}, {1, -1, 1}}));  // +90 degrees about x
  // Everything below the finger bases goes with them, so each hand loses one matched bone: 21
  // instead of the whole capture's 23.
  const std::string thumb_only = testing::bvh_text(testing::without_joints(
      std::get<BvhClip>(parse_bvh(cmu)), {"LeftFingerBase", "RightFingerBase"}));
  // Counted in the unedited text, which holds for the edited ones as well because the edits stay
  // inside the row and add no line. Rows count from 0, so this is the 701st frame.
  const std::string row_line = "line " + std::to_string(testing::motion_row_line(cmu, 700)) + ": ";
  const auto row_700 = [&](auto edit) { return testing::with_motion_row(cmu, 700, edit); };
  // A row needs 96 values, so one more or one fewer is refused. The nan row also ends up with 97,
  // "a b" becoming "a nan b", yet must be reported for its value 2, not its count. A last row cut
  // short by 20 characters still plays, unlike a short row in the middle. The picture's length of
  // 16 is given because its bytes include zeros, at which a plain literal would end.
  const struct {
    const char* name;
    std::string text;
    int exit_code;
    std::string gist;  // on stderr when refused, else on stdout
  } rows[] = {
      {"z-up.bvh", z_up, 0,
       "every main bone found; up +z, facing -y (read from the rest pose): turned to y up, "
       "facing +z"},
      {"thumb-only-hands.bvh", thumb_only, 0, "matched 21 of 59 bones; every main bone found"},
      {"long-row.bvh", row_700([](std::string& r) { r += " 0"; }), 1,
       row_line + "the motion row holds 97 values, but the joints' channels need 96"},
      {"short-row.bvh", row_700([](std::string& r) { r.erase(r.rfind(' ')); }), 1,
       row_line + "the motion row holds 95 values, but the joints' channels need 96"},
      {"nan.bvh", row_700([](std::string& r) { r.replace(r.find(' '), 1, " nan "); }), 1,
       row_line + "value 2 of the motion row is 'nan', not a finite number"},
      {"cut-in-last-row.bvh", cmu.substr(0, cmu.size() - 20), 0, "matched 23 of 59 bones"},
      {"empty.bvh", "", 1, "empty.bvh: the file is empty; choose a BVH capture"},
      {"picture.bvh", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 1,
       "picture.bvh: this is not a BVH file but binary data"},
      {"cut-header.bvh", cmu.substr(0, cmu.find("LeftFoot")), 1,
       "cut-header.bvh: the file ends inside its HIERARCHY section, in joint 'LeftLeg'"},
      {"no-frame-time.bvh",
       [&] {
         // Works on a copy, as the other rows use the capture too. The 8 characters ".0083333"
         // give way to "0", leaving a frame time of zero.
         std::string text = cmu;
         return text.replace(text.find(".0083333"), 8, "0");
       }(),
       1, "the frame time must be seconds above 0"},
  };
  QTemporaryDir dir;
  for (const auto& row : rows) {
    const QString path = testing::write_file(dir, row.name, row.text);
    const CommandRun r = run_command({"--port", "0", "--duration", "0", "--source", "bvh:" + path});
    EXPECT_EQ(r.exit_code, row.exit_code) << row.name << ": " << r.err.toStdString();
    const QString& shown = row.exit_code == 0 ? r.out : r.err;
    EXPECT_TRUE(shown.contains(QString::fromStdString(row.gist)))
        << row.name << ": " << shown.toStdString();
    if (row.exit_code != 0) {
      // One line end means one message: a refusal must not trail further errors or warnings.
      EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
  }
}

// The first line names the port; a bounded run ends by itself with 0.
TEST(capture_sim_command, bounded_run_serves_a_client_and_exits) {
  QProcess p;
  p.start(ORVINTA_CAPTURE_SIM, {"--port", "0", "--frames", "5", "--full-speed"});
  // Waiting for output also waits for the port: the client below can connect only once the child
  // listens.
  ASSERT_TRUE(p.waitForReadyRead(kHangBoundMs));
  const QString first = QString::fromUtf8(p.readLine()).trimmed();
  ASSERT_TRUE(first.startsWith("listening on 127.0.0.1:")) << first.toStdString();
  const auto port = static_cast<std::uint16_t>(first.section(':', -1).toUInt());
  testing::StreamClient client(port);
  // The lines are counted only after the server has closed the connection, when no more can
  // arrive.
  ASSERT_TRUE(client.wait_closed());
  EXPECT_EQ(client.lines().size(), 5u);
  // The client's wait may already have seen the process end.
  ASSERT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(kHangBoundMs));
  // Checked along with the exit code, which means nothing after a crash.
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
}

// A capture says how its joints were matched before it serves.
TEST(capture_sim_command, bvh_source_reports_its_matches) {
  QProcess p;
  p.start(ORVINTA_CAPTURE_SIM,
          {"--port", "0", "--source", "bvh:/usr/share/assimp/models/BVH/Boxing_Toes.bvh",
           "--duration", "1"});
  if (!QFile::exists("/usr/share/assimp/models/BVH/Boxing_Toes.bvh"))
    GTEST_SKIP() << "assimp-testmodels is not installed";
  ASSERT_TRUE(p.waitForFinished(kHangBoundMs));
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(out.contains("Boxing_Toes.bvh: matched 19 of 59 bones; every main bone found"))
      << out.toStdString();
  EXPECT_TRUE(out.contains("listening on 127.0.0.1:")) << out.toStdString();
  // The joint by joint listing belongs to --list-matches; a normal run prints just the summary.
  EXPECT_FALSE(out.contains("joints and the bones they drive")) << out.toStdString();

  // The listing ends the run by itself, with no port or duration to bound it.
  const CommandRun listed =
      run_command({"--list-matches", "--source", "bvh:/usr/share/assimp/models/BVH/01_01.bvh"});
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_FALSE(listed.out.contains("listening on")) << listed.out.toStdString();
  // The first entry spans two lines to show that a joint without a bone does not keep its child
  // from driving one.
  for (const char* line : {"\n                  RightFingerBase -> no bone\n"
                           "                    RFingers -> righthandmiddle1\n",
                           "\nbones left at rest: spine2 spine3 righthandthumb2",
                           "\nwarning: neck (Neck) has zero length in the file: it sits on "
                           "Spine1 (spine1)\n"})
    EXPECT_TRUE(listed.out.contains(line)) << line << "\nin:\n" << listed.out.toStdString();
}

TEST(capture_sim_command, busy_port_fails_cleanly) {
  QProcess holder;
  // The long duration keeps the port taken until the test ends this process; its first line shows
  // that the port is already bound when the second run tries it.
  holder.start(ORVINTA_CAPTURE_SIM, {"--port", "0", "--duration", "3600"});
  ASSERT_TRUE(holder.waitForReadyRead(kHangBoundMs));
  const QString port = QString::fromUtf8(holder.readLine()).trimmed().section(':', -1);
  // Needs no duration, as failing to listen is what ends this run.
  const CommandRun r = run_command({"--port", port});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.err.contains("cannot listen on 127.0.0.1:" + port)) << r.err.toStdString();
  holder.terminate();
  EXPECT_TRUE(holder.waitForFinished(kHangBoundMs));
  EXPECT_EQ(holder.exitCode(), 0);  // SIGTERM ends a run cleanly
}

}  // namespace
}  // namespace orvinta::sim
