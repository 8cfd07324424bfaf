// Device preparation, avatar selection and capture control.
#include <pybind11/stl.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>

#include "harness.h"
#include "python_error.h"
#include "sample_frames.h"

namespace orvinta::testing {
namespace {

py::object rlpy() {
  return py::module_::import("RLPy");
}
// The exact order of host calls in a preparation, compared as a whole. The refusal tests further
// down also go through this list and refuse each call in turn, so a host call added to the
// preparation needs its entry here to be covered by both.
const std::vector<std::string> kBodyPreparation = {
    "RIMocapManager.RemoveAllDevices",
    "RIMocapManager.AddBodyDevice",
    "RIBodyDevice.AddAvatar",
    "RIBodyDevice.SetEnable",
    "RIBodyDevice.GetBodySetting",
    "RIBodySetting.SetReferenceAvatar",
    "RIBodySetting.SetActivePart",
    "RIBodySetting.SetMotionApplyMode",
    "RIBodyDevice.SetBodySetting",
    "RIBodyDevice.GetDeviceSetting",
    "RIDeviceSetting.SetMocapCoordinate",
    "RIDeviceSetting.SetCoordinateOffset",
    "RIDeviceSetting.GetPositionSetting",
    "RIDeviceSetting.GetRotationSetting",
    "RIRotationSetting.SetType",
    "RIRotationSetting.SetUnit",
    "RIRotationSetting.SetEulerOrder",
    "RIRotationSetting.SetCoordinateSpace",
    "RIPositionSetting.SetUnit",
    "RIPositionSetting.SetCoordinateSpace",
    "RIBodyDevice.Initialize",
    "RIBodyDevice.SetTPoseData",
};
// Follows the body list when face capture is on and is missing entirely when it is off. The entry
// without a dot is the constructor of the setting.
const std::vector<std::string> kFacePreparation = {
    "RIMocapManager.AddFacialDevice",  "RFacialSetting",
    "RFacialSetting.SetBlend",         "RIFacialDevice.AddAvatar",
    "RIFacialDevice.SetFacialSetting", "RIFacialDevice.Initialize",
    "RIFacialDevice.SetEnable",
};

// Arguments as the journal shows them: enumerators by name, avatars by name.
std::string shown(const py::handle& value) {
  // Comes before the repr at the end, which would put quotes round the text and break the
  // comparison with the plain names in the tables.
  if (py::isinstance<py::str>(value))
    return value.cast<std::string>();  // enumerators are journaled by name
  if (py::hasattr(value, "GetName"))
    return "<" + py::str(value.attr("GetName")()).cast<std::string>() + ">";
  // Lists of up to three items are written out, so a coordinate offset reads [0, 0, 0]; a longer
  // one shows only its length, as in [59 items].
  if (py::isinstance<py::list>(value) && py::len(value) > 3)
    return "[" + std::to_string(py::len(value)) + " items]";
  return py::repr(value);
}

// Gives the arguments only if the call was made exactly once. Otherwise the text says how often it
// was made, so a comparison with the expected arguments fails and shows the count.
std::string call_args(std::string_view call) {
  const auto args = journal_args(call);
  if (args.size() != 1) return "called " + std::to_string(args.size()) + " times";
  std::string text;
  for (auto arg : args[0]) text += (text.empty() ? "" : ", ") + shown(arg);
  return text;
}

void prepare() {
  bridge_attr("prepare_avatar")();
}

class preparation : public ::testing::Test {
 protected:
  void SetUp() override {
    open_panel();
    // Opening the panel makes host calls of its own; clearing afterwards leaves only those the
    // test causes.
    clear_journal();
  }
};

TEST_F(preparation, host_calls_in_order_with_their_arguments) {
  prepare();
  auto expected = kBodyPreparation;
  expected.insert(expected.end(), kFacePreparation.begin(), kFacePreparation.end());
  // The prefix R takes in the RI classes as well as RFacialSetting, so an extra host call anywhere
  // in the preparation fails this comparison too.
  EXPECT_EQ(journal_calls("R"), expected);

  // Only calls whose arguments matter are listed; their order was settled above. The 354 items of
  // the T-pose are 59 times 6.
  const std::pair<const char*, const char*> arguments[] = {
      {"RIMocapManager.AddBodyDevice", "BodyDevice"},
      {"RIBodyDevice.AddAvatar", "<Kevin>"},
      {"RIBodyDevice.SetEnable", "<Kevin>, True"},
      {"RIBodySetting.SetReferenceAvatar", "<Kevin>"},
      {"RIBodySetting.SetActivePart", "EBodyActivePart_FullBody"},
      {"RIBodySetting.SetMotionApplyMode", "EMotionApplyMode_ReferenceToCoordinate"},
      {"RIDeviceSetting.SetMocapCoordinate",
       "ECoordinateAxis_Y, ECoordinateAxis_Z, ECoordinateSystem_LeftHand"},
      {"RIDeviceSetting.SetCoordinateOffset", "0, [0, 0, 0]"},
      {"RIRotationSetting.SetType", "ERotationType_Euler"},
      {"RIRotationSetting.SetUnit", "ERotationUnit_Degrees"},
      {"RIRotationSetting.SetEulerOrder", "EEulerOrder_ZXY"},
      {"RIRotationSetting.SetCoordinateSpace", "ECoordinateSpace_Local"},
      {"RIPositionSetting.SetUnit", "EPositionUnit_Centimeters"},
      {"RIPositionSetting.SetCoordinateSpace", "ECoordinateSpace_Local"},
      {"RIBodyDevice.Initialize", "[59 items]"},
      {"RIBodyDevice.SetTPoseData", "<Kevin>, [354 items]"},
      {"RIMocapManager.AddFacialDevice", "FacialDevice"},
      {"RFacialSetting.SetBlend", "False"},
      {"RIFacialDevice.AddAvatar", "<Kevin>"},
      {"RIFacialDevice.SetEnable", "<Kevin>, True"},
  };
  for (const auto& [call, args] : arguments) EXPECT_EQ(call_args(call), args) << call;
  // shown() cuts long lists down to their length, so the contents of these two are compared here
  // with the bridge's own lists.
  EXPECT_TRUE(py_equal(journal_args("RIBodyDevice.Initialize")[0][0], bridge_attr("bone_list")));
  EXPECT_TRUE(
      py_equal(journal_args("RIBodyDevice.SetTPoseData")[0][1], bridge_attr("t_pose_data")));
}

TEST_F(preparation, active_part_by_part_index) {
  // Index 0 is the full body and 1 the upper body; the other indexes tried, a negative one
  // included, end at the head.
  const std::pair<long, const char*> cases[] = {{0, "EBodyActivePart_FullBody"},
                                                {1, "EBodyActivePart_UpperBody"},
                                                {2, "EBodyActivePart_Head"},
                                                {5, "EBodyActivePart_Head"},
                                                {-1, "EBodyActivePart_Head"}};
  for (const auto& [part_index, part] : cases) {
    // Needed on each pass, since call_args accepts only a single call in the journal.
    clear_journal();
    bridge_attr("on_part_change")(part_index);
    EXPECT_EQ(call_args("RIBodySetting.SetActivePart"), part) << part_index;
  }
}

TEST_F(preparation, without_face_capture_only_the_body_device) {
  const py::object earlier_face_device = bridge_attr("facial_device");
  // Switching face capture off prepares the devices again. RemoveAllDevices takes away both
  // devices of the open panel and only the body device is added back, hence a count of 1.
  bridge().attr("on_facecap_change")(0);
  EXPECT_EQ(journal_calls("R"), kBodyPreparation);
  EXPECT_EQ(standin().attr("device_count")().cast<int>(), 1);
  // The bridge's attribute still holds the device object from before, although the host no longer
  // counts that device.
  EXPECT_TRUE(py_is(bridge_attr("facial_device"), earlier_face_device));
}

TEST_F(preparation, two_in_a_row_leave_one_device_of_each_kind) {
  prepare();
  prepare();
  // Each preparation begins with RemoveAllDevices; without that call the devices would pile up
  // beyond one body and one face device.
  EXPECT_EQ(standin().attr("device_count")().cast<int>(), 2);
}

// ---- avatar selection --------------------------------------------------------

TEST(selection, empty_scene_only_logs) {
  // The scene has to be set before the panel opens, because opening is what selects an avatar.
  set_scene({});
  open_panel();
  EXPECT_EQ(log_lines(),
            (std::vector<std::string>{"Can't find any avatar, please load a avatar first!"}));
  EXPECT_TRUE(bridge_attr("mocap_avatar").is_none());
  // With nobody to drive, no device may be touched, not even to remove old ones.
  EXPECT_TRUE(journal_calls("RIMocapManager").empty());
}

TEST(selection, index_counts_from_the_end_and_past_the_end_is_an_error) {
  set_scene({{"Kevin", "CC4 Standard", 65},
             {"Jenna", "CC4 Extended", 144},
             {"Mira", "IC7 Standard", 132}});
  open_panel();
  // Python list indexing applies: -1 is the last of three avatars, Mira, and her 132 expressions
  // come with her.
  bridge_attr("on_avatar_change")(-1);
  EXPECT_EQ(bridge_attr("mocap_avatar").attr("GetName")().cast<std::string>(), "Mira");
  EXPECT_EQ(bridge_attr("exp_count").cast<long>(), 132);

  clear_journal();
  // Three avatars have the rows 0 to 2, so 3 is the first index past the end.
  EXPECT_PY_ERROR(bridge_attr("on_avatar_change")(3), PyExc_IndexError, "list index out of range");
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"No avatar is driven: list index out of range; "
                                                   "Start tries the set-up again"}));
  // The lookup fails before anything is changed: the earlier choice stays and the devices are left
  // alone.
  EXPECT_EQ(bridge_attr("mocap_avatar").attr("GetName")().cast<std::string>(), "Mira");
  EXPECT_TRUE(journal_calls("RIMocapManager").empty());
}

TEST(selection, supported_profile_resets_the_smoothing_state) {
  set_scene({{"Kevin", "CC4 Standard", 65}});
  open_panel();
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"Avatar: Kevin Selected"}));
  EXPECT_EQ(bridge_attr("face_type").cast<std::string>(), "CC4 Standard");
  // Both smoothing lists get one zero for each of the avatar's 65 expressions.
  EXPECT_EQ(bridge_attr("exps").cast<std::vector<double>>(), std::vector<double>(65, 0.0));
  EXPECT_EQ(bridge_attr("exp_array").cast<std::vector<double>>(), std::vector<double>(65, 0.0));
  // Sets the same avatar up a second time; a list that was appended to would now hold 120 entries
  // instead of 60.
  bridge_attr("update_dialog")();
  EXPECT_EQ(py::len(bridge_attr("quaternions")), 60u) << "refilled, not appended";
}

TEST(selection, unsupported_profile_still_drives_the_body) {
  // The second profile differs from a supported one only in its letter case, which is enough to
  // make it unsupported.
  set_scene({{"Kevin", "CC4 Standard", 65}, {"Robo", "cc4 standard", 40}});
  open_panel();
  // Has to exist before the avatar changes, as it captures what the plug-in prints during the
  // change.
  Console console;
  clear_journal();
  widget<QComboBox>("qtAvatarsComboBox").setCurrentIndex(1);
  EXPECT_EQ(log_lines(),
            (std::vector<std::string>{"Avatar: Robo Selected", "Face Capture Not Supported"}));
  // The expected names are asked from the host rather than written down, so the test holds for
  // whatever names it gives its 40 expressions.
  const auto names =
      rlpy().attr("RScene").attr("GetAvatars")()[py::int_(1)].attr("GetFaceComponent")().attr(
          "GetExpressionNames")("", true);
  std::string joined;
  for (auto name : names) joined += (joined.empty() ? "" : ", ") + name.cast<std::string>();
  EXPECT_EQ(console.out(), "cc4 standard\nExpressions(40):\n" + joined + "\n");
  // The count follows the new avatar while the two lists below keep the 65 entries of the old one,
  // so the count and the list lengths may differ after an unsupported choice.
  EXPECT_EQ(bridge_attr("exp_count").cast<long>(), 40);
  EXPECT_EQ(py::len(bridge_attr("exps")), 65u) << "the last supported avatar's lists stay";
  EXPECT_EQ(py::len(bridge_attr("exp_array")), 65u);
  EXPECT_EQ(py::len(bridge_attr("quaternions")), 60u);
  // Both devices are bound to the new avatar, the facial one too, even though the log calls face
  // capture unsupported.
  EXPECT_EQ(call_args("RIBodyDevice.AddAvatar"), "<Robo>");
  EXPECT_EQ(call_args("RIFacialDevice.AddAvatar"), "<Robo>");
}

// ---- capture control -----------------------------------------------------------

const char* kLocked[] = {"qtFacecapBtn", "qtAvatarPartComboBox", "qtAvatarsComboBox",
                         "qtPreviewRdo", "qtRecordRdo"};

// The enabled flags in the order of kLocked. Tests compare all five at once with a vector of equal
// flags, so one control in the wrong state fails; a change to kLocked also changes the 5 in those
// tests.
std::vector<bool> locked_enabled() {
  std::vector<bool> enabled;
  for (const char* name : kLocked) enabled.push_back(widget<QWidget>(name).isEnabled());
  return enabled;
}

// The host reporting the link, without a server: it calls the callback object.
void report_link(bool up) {
  // This changes only what the plug-in takes the link to be. No socket is behind it, so tests that
  // need a server address or frames from the wire listen with a QTcpServer instead.
  bridge_attr("NetworkEventCallback")().attr("OnStatusChanged")(up);
}

// The caption doubles as a sign of the state: Start while idle, Cancel while a capture runs.
std::string start_text() {
  return widget<QAbstractButton>("qtStartBtn").text().toStdString();
}
class capture : public ::testing::Test {
 protected:
  // The journal is not cleared here, so a test that counts host calls clears it first or compares
  // with an earlier count.
  void SetUp() override { open_panel(); }
  void click_start() { widget<QAbstractButton>("qtStartBtn").click(); }
};

TEST_F(capture, without_a_link_only_asks_to_connect) {
  // The first pass has never had a link; the second had one and lost it during a capture. Both
  // must refuse in the same way, so nothing of the ended capture may linger.
  for (bool running : {false, true}) {
    if (running) {
      report_link(true);
      click_start();
      report_link(false);  // stops it
    }
    // Drops the Start and Stop of the second pass, so that the last check sees only what the
    // refused click does.
    clear_journal();
    click_start();
    EXPECT_EQ(log_lines().back(), "Please connect first");
    EXPECT_FALSE(bridge_attr("do_mocap").cast<bool>());
    EXPECT_EQ(start_text(), "Start");
    EXPECT_EQ(locked_enabled(), std::vector<bool>(5, true));
    EXPECT_TRUE(journal_calls("RIMocapManager").empty());
  }
}

// Runs a whole capture in preview and then one in record on the same panel, so the second pass
// also shows that the first left everything unlocked and idle.
TEST_F(capture, start_and_stop_in_each_mode) {
  report_link(true);
  struct Case {
    const char* mode_button;
    const char* log_line;
    const char* enumerator;
    const char* state;
  } cases[] = {{"qtPreviewRdo", "Start mocaping(Preview)...", "EMocapState_Preview", "preview"},
               {"qtRecordRdo", "Start mocaping(Record)...", "EMocapState_Record", "record"}};
  for (const auto& c : cases) {
    // The mode is chosen while idle, because both mode buttons are locked once a capture runs.
    widget<QRadioButton>(c.mode_button).setChecked(true);
    clear_journal();
    click_start();
    EXPECT_TRUE(bridge_attr("do_mocap").cast<bool>());
    EXPECT_EQ(log_lines().back(), c.log_line);
    // The mode reaches the host as the argument of Start; the next check asks the host which state
    // it is in, independently of the plug-in's own flag.
    EXPECT_EQ(call_args("RIMocapManager.Start"), c.enumerator);
    EXPECT_EQ(mocap_state(), c.state);
    EXPECT_EQ(start_text(), "Cancel");
    EXPECT_EQ(locked_enabled(), std::vector<bool>(5, false));
    // Smoothing and the link stay under the user's control during a capture; only the controls in
    // kLocked are shut.
    EXPECT_TRUE(widget<QWidget>("qtSlider").isEnabled());
    EXPECT_TRUE(widget<QWidget>("qtConnectBtn").isEnabled());

    click_start();
    EXPECT_FALSE(bridge_attr("do_mocap").cast<bool>());
    // A recording's report follows; a preview is no take.
    const auto lines = log_lines();
    const bool recorded = std::string(c.state) == "record";
    ASSERT_GE(lines.size(), 2u);
    // After a recording the report is the last line, so the end message is the second from last;
    // after a preview it is the last.
    EXPECT_EQ(lines[lines.size() - (recorded ? 2 : 1)], "End mocaping...") << c.state;
    // rfind with position 0 asks whether the line starts with the text. The result must equal
    // recorded, so a preview that printed a report would fail as well.
    EXPECT_EQ(lines.back().rfind("Take: ", 0) == 0, recorded) << lines.back();
    EXPECT_EQ(journal_count("RIMocapManager.Stop"), 1u);
    EXPECT_EQ(mocap_state(), "idle");
    EXPECT_EQ(start_text(), "Start");
    EXPECT_EQ(locked_enabled(), std::vector<bool>(5, true));
  }
}

TEST_F(capture, lost_link_stops_a_running_capture_only) {
  report_link(true);
  clear_journal();
  report_link(false);
  // With no capture running, losing the link must not reach the host as a Stop.
  EXPECT_EQ(journal_count("RIMocapManager.Stop"), 0u);

  // The same loss again, now under a running capture. The journal still holds no Stop, so the
  // count of 1 below belongs to this loss alone.
  report_link(true);
  click_start();
  report_link(false);
  EXPECT_FALSE(bridge_attr("do_mocap").cast<bool>());
  EXPECT_EQ(journal_count("RIMocapManager.Stop"), 1u);
  EXPECT_EQ(widget<QAbstractButton>("qtConnectBtn").text(), "Connect");
  // The loss's own lines, then why it ended: with no server given, nothing is tried.
  const auto lines = log_lines();
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"Connected: False", "End mocaping...",
                                      "Link lost: the server closed the link"}));
}

// A panel reopened during record tells what runs, and its start button stops it.
TEST_F(capture, panel_reopened_during_record_shows_the_running_capture) {
  choose_menu_entry();
  EXPECT_EQ(widget<QLineEdit>("qtServerEdit").text(), "127.0.0.1:8765") << "before any attempt";
  EXPECT_TRUE(widget<QRadioButton>("qtPreviewRdo").isChecked());
  // A real server is needed because the reopened panel has to show the address of the live link.
  // Port 0 lets the system pick a free one.
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  const QString address = QString("127.0.0.1:%1").arg(server.serverPort());
  widget<QLineEdit>("qtServerEdit").setText(address);
  widget<QAbstractButton>("qtConnectBtn").click();
  // The link comes up through the event loop, not within the click, so the test has to wait before
  // it can start a capture.
  ASSERT_TRUE(wait_until([] { return bridge_attr("connected").cast<bool>(); }));
  // The mode is moved off its preview default, and the other controls set here are moved too, so a
  // rebuilt panel that fell back to its layout would show it. All this comes before the start,
  // which locks three of them.
  widget<QAbstractSlider>("qtSlider").setValue(3);
  widget<QCheckBox>("qtMouthBtn").setCheckState(Qt::Unchecked);
  widget<QCheckBox>("qtFacecapBtn").setCheckState(Qt::Unchecked);
  widget<QComboBox>("qtAvatarPartComboBox").setCurrentIndex(1);
  widget<QRadioButton>("qtRecordRdo").setChecked(true);
  click_start();
  // Cleared between start and reopen, so the zero counts below speak only of the reopen.
  clear_journal();
  choose_menu_entry();

  EXPECT_TRUE(bridge_attr("do_mocap").cast<bool>());
  EXPECT_EQ(mocap_state(), "record");
  EXPECT_EQ(journal_count("RIMocapManager.Stop"), 0u);
  EXPECT_EQ(widget<QAbstractButton>("qtConnectBtn").text(), "Disconnect");
  // The field must show the address in use, not the default that it held when the test began.
  EXPECT_EQ(widget<QLineEdit>("qtServerEdit").text(), address) << "the live link's server";
  EXPECT_TRUE(widget<QRadioButton>("qtRecordRdo").isChecked());
  EXPECT_FALSE(widget<QRadioButton>("qtPreviewRdo").isChecked());
  EXPECT_EQ(start_text(), "Cancel");
  EXPECT_EQ(locked_enabled(), std::vector<bool>(5, false));
  EXPECT_EQ(widget<QAbstractSlider>("qtSlider").value(), 3);
  // Slider position 3 stands for a sensitivity of 0.3, and the reopen must leave that value alone.
  EXPECT_EQ(bridge_attr("sensitivity").cast<double>(), 0.3);
  EXPECT_FALSE(widget<QCheckBox>("qtFacecapBtn").isChecked());
  EXPECT_FALSE(widget<QCheckBox>("qtMouthBtn").isChecked());
  // This box was not touched, so it shows that the boxes are restored one by one and not all
  // unchecked together.
  EXPECT_TRUE(widget<QCheckBox>("qtJawBtn").isChecked());
  EXPECT_EQ(widget<QComboBox>("qtAvatarPartComboBox").currentIndex(), 1);
  // Showing the state ran no handler, and the capture keeps its devices.
  EXPECT_EQ(journal_count("RIMocapManager.AddBodyDevice"), 0u);

  // The button belongs to the new panel, yet it has to stop the capture that was started from the
  // old one.
  click_start();
  EXPECT_FALSE(bridge_attr("do_mocap").cast<bool>());
  EXPECT_EQ(mocap_state(), "idle");
  const auto lines = log_lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "End mocaping...");
  EXPECT_EQ(lines.back().rfind("Take: ", 0), 0u) << lines.back();
  EXPECT_EQ(start_text(), "Start");
  EXPECT_EQ(locked_enabled(), std::vector<bool>(5, true));
}

// The panel finds its controls once per build: a change below it after a
// rebuild is drawn on the new panel's controls, not on the closed one's.
TEST_F(capture, lost_link_after_a_rebuild_is_drawn_on_the_new_panel) {
  report_link(true);
  click_start();
  choose_menu_entry();
  // An assertion, because the rest means something only if the new panel took over the running
  // state first.
  ASSERT_EQ(start_text(), "Cancel");
  report_link(false);
  EXPECT_EQ(widget<QAbstractButton>("qtConnectBtn").text(), "Connect");
  // If the plug-in still drew on the closed panel's controls, the new button would go on reading
  // Cancel here.
  EXPECT_EQ(start_text(), "Start");
  EXPECT_EQ(locked_enabled(), std::vector<bool>(5, true));
  const auto lines = log_lines();
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"End mocaping...", "Link lost: the server closed the link"}));
}

// ---- a take across a panel reopen ---------------------------------------------

// Frames through the frame steps, as the data notification hands them on.
void feed_frames(int pairs) {
  // Calls the bridge's frame steps directly, without a socket. Each pair is one body and one face
  // frame, so 30 pairs add 30 rows of each kind to a recording.
  const py::object body = py::cast(samples::body_values());
  const py::object face = py::cast(std::vector<double>(52, 40.0));
  for (int i = 0; i < pairs; ++i) {
    bridge_attr("apply_body_frame")(body);
    bridge_attr("apply_face_frame")(face);
  }
}

// The second avatar of the built-in scene has 144 expressions, the first 65:
// a take that switched avatars would hold rows of 65 weights.
TEST_F(capture, take_recorded_across_a_panel_reopen_holds_one_avatar) {
  report_link(true);
  // Row 1 is chosen because a panel opened while idle selects row 0: a reopen that wrongly did the
  // same would switch to Kevin and be noticed.
  widget<QComboBox>("qtAvatarsComboBox").setCurrentIndex(1);
  widget<QRadioButton>("qtRecordRdo").setChecked(true);
  click_start();
  feed_frames(30);
  clear_journal();
  choose_menu_entry();
  EXPECT_EQ(bridge_attr("avatar_index").cast<long>(), 1);
  EXPECT_EQ(widget<QComboBox>("qtAvatarsComboBox").currentText().toStdString(), "Jenna");
  EXPECT_EQ(bridge_attr("mocap_avatar").attr("GetName")().cast<std::string>(), "Jenna");
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"Avatar: Jenna Selected"}));
  // Rebuilding would begin with RemoveAllDevices and take the devices away from the running
  // recording.
  EXPECT_TRUE(journal_calls("RIMocapManager").empty()) << "no device was rebuilt";
  feed_frames(30);
  click_start();

  const py::dict take = standin().attr("last_take")();
  EXPECT_EQ(take["avatar"].cast<std::string>(), "Jenna");
  EXPECT_EQ(py::len(take["expression_names"]), 144u);
  const py::list face = take["face"];
  // 30 frames before the reopen and 30 after it: no frame was lost and the take was not started
  // afresh.
  ASSERT_EQ(py::len(face), 60u);
  // The second item of a row is its list of weights; a single row of 65 would give away a switch
  // to the first avatar.
  for (std::size_t row = 0; row < py::len(face); ++row)
    ASSERT_EQ(py::len(face[row].cast<py::tuple>()[1]), 144u) << "row " << row;
  EXPECT_EQ(py::len(take["body"]), 60u);

  // Without a capture the new panel starts again at the first avatar.
  choose_menu_entry();
  // The capture alone kept Jenna selected, so once it has ended the same reopen falls back to row
  // 0.
  EXPECT_EQ(bridge_attr("avatar_index").cast<long>(), 0);
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"Avatar: Kevin Selected"}));
}

// The new box lists the scene as it is now: the capturing avatar's row there.
TEST_F(capture, reopened_panel_shows_the_capturing_avatar_at_its_row_now) {
  report_link(true);
  widget<QComboBox>("qtAvatarsComboBox").setCurrentIndex(1);
  click_start();
  // Removing the avatar in row 0 moves Jenna from row 1 up to row 0, so a remembered row number
  // would no longer point at her.
  standin().attr("remove_avatar")("Kevin");
  choose_menu_entry();
  EXPECT_EQ(bridge_attr("avatar_index").cast<long>(), 0);
  EXPECT_EQ(widget<QComboBox>("qtAvatarsComboBox").currentText().toStdString(), "Jenna");
  EXPECT_EQ(bridge_attr("mocap_avatar").attr("GetName")().cast<std::string>(), "Jenna");
}

// ---- refused host calls --------------------------------------------------------

void refuse(const char* call, const char* message) {
  // Without a count the host refuses the call once and takes the next one. The set-up test passes
  // a count as well: 1 for once, -1 for every time until the refusals are cleared.
  standin().attr("refuse")(call, message);
}

// The plug-in follows only a call the host took; the panel says what the host
// refused, and the error reaches the runtime as a slot's error, not Qt.
TEST_F(capture, refused_start_or_stop_leaves_plugin_and_host_in_one_state) {
  report_link(true);
  // State carries over between the passes. The first begins idle, has Start refused and then
  // succeeds, so the second begins with a capture running and has Stop refused. The loop variable
  // is the state both before and after the refused click.
  for (const bool capturing : {false, true}) {
    refuse(capturing ? "RIMocapManager.Stop" : "RIMocapManager.Start", "the manager is busy");
    Console console;
    // Taken just before the click, so the check after it proves that a refusal adds exactly one
    // line to the panel's log.
    const auto lines_before = log_lines().size();
    click_start();
    EXPECT_EQ(log_lines().size(), lines_before + 1);
    EXPECT_EQ(log_lines().back(), std::string("The host refused ") +
                                      (capturing ? "Stop" : "Start") +
                                      ": RuntimeError: the manager is busy");
    // The plug-in's flag, the host's state, the button and the locks must all still show the state
    // before the click, whichever direction was refused.
    EXPECT_EQ(bridge_attr("do_mocap").cast<bool>(), capturing);
    EXPECT_EQ(mocap_state(), capturing ? "preview" : "idle");
    EXPECT_EQ(start_text(), capturing ? "Cancel" : "Start");
    EXPECT_EQ(locked_enabled(), std::vector<bool>(5, !capturing));
    // The panel's line is not all: the error also has to reach the error stream, so it is not
    // swallowed on the way.
    EXPECT_NE(console.err().find("RuntimeError: the manager is busy"), std::string::npos);

    click_start();  // the host takes it this time
    EXPECT_EQ(bridge_attr("do_mocap").cast<bool>(), !capturing);
    EXPECT_EQ(mocap_state(), capturing ? "idle" : "preview");
    EXPECT_EQ(log_lines().back(), capturing ? "End mocaping..." : "Start mocaping(Preview)...");
  }
}

// The host refusing an avatar's name cuts the build short after the layout
// was loaded: that panel shows the running capture, not the layout's idle look.
TEST_F(capture, panel_build_cut_short_by_the_host_shows_the_running_capture) {
  report_link(true);
  click_start();
  // The capture is already running, so the first to ask for a name, and be refused, is the panel's
  // build below.
  refuse("RIAvatar.GetName", "the scene is locked");
  // Created before the reopen, since the error is printed while the panel is being built.
  Console console;
  choose_menu_entry();
  EXPECT_NE(console.err().find("RuntimeError: the scene is locked"), std::string::npos);
  EXPECT_EQ(
      log_lines().back(),
      "The host refused the scene's avatars for the panel: RuntimeError: the scene is locked");
  // These states have to be drawn even though the build stopped early; the layout alone would
  // offer Start with everything unlocked.
  EXPECT_EQ(start_text(), "Cancel");
  EXPECT_EQ(locked_enabled(), std::vector<bool>(5, false));
  EXPECT_EQ(widget<QAbstractButton>("qtConnectBtn").text().toStdString(), "Disconnect");
  EXPECT_TRUE(widget<QAbstractButton>("qtPreviewRdo").isChecked());

  click_start();  // the cut-short panel still works
  EXPECT_EQ(mocap_state(), "idle");
  EXPECT_EQ(start_text(), "Start");
}

// ---- a refused set-up ------------------------------------------------------------

// The host calls of a set-up as the journal names them: the selection's, then
// the preparation's.
std::vector<std::string> set_up_calls() {
  // Five calls of the selection, 22 of the body and 7 of the face: 34 calls, each of which the
  // refusal test makes fail.
  std::vector<std::string> calls = {"RScene.GetAvatars", "RIAvatar.GetFaceComponent",
                                    "RIAvatar.GetName", "RIFaceComponent.GetExpressionSetUid",
                                    "RIFaceComponent.GetExpressionNames"};
  calls.insert(calls.end(), kBodyPreparation.begin(), kBodyPreparation.end());
  calls.insert(calls.end(), kFacePreparation.begin(), kFacePreparation.end());
  return calls;
}

// "RIBodyDevice.Initialize" is Initialize to the user; a constructor keeps its name.
std::string method_of(const std::string& call) {
  // For a name without a dot, find returns npos, and npos + 1 wraps to 0, so the whole name comes
  // back: RFacialSetting stays as it is.
  return call.substr(call.find('.') + 1);
}

// Until the selection has the avatar's name, the panel cannot say it.
bool before_the_name(const std::string& call) {
  // GetName itself counts as before the name, because refusing it is what keeps the name unknown.
  return call == "RScene.GetAvatars" || call == "RIAvatar.GetFaceComponent" ||
         call == "RIAvatar.GetName";
}

// The panel's build asks these before the selection does; a build the host
// cut short is another matter.
bool asked_by_the_build(const std::string& call) {
  // Refusing one of these during a reopen would stop the build before the selection began, which
  // leads to a different log line than the one the refusal test expects.
  return call == "RScene.GetAvatars" || call == "RIAvatar.GetName";
}

// Each way a user sets the devices up again, from the avatar each starts on,
// with the avatar and body part it leads to.
struct SetUpWay {
  const char* name;
  int start_row;
  // A plain function pointer: the lambdas in the table capture nothing and so convert to it, and
  // the test can recognise the reopen by comparing it with choose_menu_entry.
  void (*change)();
  const char* avatar;
  const char* active_part;
};
// The reopen starts from row 1 because it leads to row 0: begun on Kevin, it would not show
// whether the avatar really changed. The other two start on Kevin and change either the avatar or
// the body part.
const SetUpWay kSetUpWays[] = {
    {"switching avatars", 0, [] { widget<QComboBox>("qtAvatarsComboBox").setCurrentIndex(1); },
     "Jenna", "EBodyActivePart_FullBody"},
    {"changing the body part", 0,
     [] { widget<QComboBox>("qtAvatarPartComboBox").setCurrentIndex(1); }, "Kevin",
     "EBodyActivePart_UpperBody"},
    {"reopening the panel", 1, choose_menu_entry, "Kevin", "EBodyActivePart_FullBody"},
};

// The panel of a fresh session, on the way's first avatar, the full body.
void start_on(const SetUpWay& way) {
  // Comes first, because a refusal for good left by the pass before would also make the steps
  // below fail.
  standin().attr("clear_refusals")();
  // The pass before may have left a preview running, and a reopen during a capture would keep its
  // avatar instead of starting afresh.
  if (bridge_attr("do_mocap").cast<bool>()) widget<QAbstractButton>("qtStartBtn").click();
  // An earlier way may have left the upper body chosen; this puts the full body back before the
  // new panel is built.
  bridge_attr("on_part_change")(0);
  choose_menu_entry();
  widget<QComboBox>("qtAvatarsComboBox").setCurrentIndex(way.start_row);
  // Last, so that the journal holds nothing of this preparation when the way under test begins.
  clear_journal();
}

// Asks the host, not the bridge, so a plug-in that names one avatar while its device drives
// another is caught.
std::string driven_avatar() {
  const py::object device = standin().attr("body_device")();
  return device.is_none() ? "none" : device["avatar"].cast<std::string>();
}

// The avatar the panel and the bridge name, and the one each device drives.
void expect_one_avatar(const SetUpWay& way) {
  EXPECT_EQ(bridge_attr("mocap_avatar").attr("GetName")().cast<std::string>(), way.avatar);
  EXPECT_EQ(widget<QComboBox>("qtAvatarsComboBox").currentText().toStdString(), way.avatar);
  EXPECT_EQ(bridge_attr("avatar_index").cast<long>(),
            widget<QComboBox>("qtAvatarsComboBox").currentIndex());
  EXPECT_EQ(driven_avatar(), way.avatar);
  EXPECT_EQ(standin().attr("body_device")()["settings"]["active_part"].cast<std::string>(),
            way.active_part);
  const py::object face = standin().attr("facial_device")();
  // The settings below cannot be read from None. The assertion leaves only this helper, so the
  // calling test carries on after a failure.
  ASSERT_FALSE(face.is_none());
  EXPECT_EQ(face["avatar"].cast<std::string>(), way.avatar);
  EXPECT_TRUE(face["initialized"].cast<bool>());
  EXPECT_TRUE(face["enabled"].cast<bool>());
}

// Each call of a set-up refused once and for good, on each way in: no frame
// goes to a device of half a set-up, the log says no avatar is driven, and
// Start either sets up the avatar the panel names or is refused with the reason.
TEST_F(capture, refused_set_up_call_never_leaves_a_capture_on_another_avatar) {
  // Three ways with 34 calls, each refused once and for good, make 204 passes, less the 4 skipped
  // for the reopen: 200. Each pass prepares itself through start_on, so none depends on how the
  // one before ended.
  report_link(true);
  for (const auto& way : kSetUpWays) {
    for (const auto& call : set_up_calls()) {
      // Leaves out GetAvatars and GetName for the reopen only; the other two ways still refuse
      // both.
      if (way.change == choose_menu_entry && asked_by_the_build(call)) continue;
      for (const int times : {1, -1}) {
        // All passes share the same checks, so a failure can be told apart only by this text.
        SCOPED_TRACE(std::string(way.name) + ", " + call + " refused " +
                     (times == 1 ? "once" : "for good"));
        start_on(way);
        standin().attr("refuse")(call, "the host is busy", times);
        way.change();
        // For RIBodyDevice.Initialize this reads: the host refused Initialize: RuntimeError: the
        // host is busy. The same words are expected in the line logged now and in the one logged
        // by Start.
        const std::string reason =
            "the host refused " + method_of(call) + ": RuntimeError: the host is busy";
        ASSERT_FALSE(log_lines().empty());
        EXPECT_EQ(log_lines().back(),
                  "No avatar is driven: " + reason + "; Start tries the set-up again");
        // Fed before Start is tried, when some devices may already exist: neither kind may be
        // handed a frame.
        feed_frames(2);
        EXPECT_EQ(journal_count("RIBodyDevice.ProcessData"), 0u);
        EXPECT_EQ(journal_count("RIFacialDevice.ProcessData"), 0u);

        // Start repeats the whole set-up first. A refusal meant for one time is used up by now, so
        // the set-up goes through; a lasting one stops it again.
        click_start();
        if (times == 1) {
          EXPECT_EQ(mocap_state(), "preview");
          expect_one_avatar(way);
          feed_frames(1);
          // Exactly one, because the two frames fed after the failed set-up never reached the
          // device.
          EXPECT_EQ(journal_count("RIBodyDevice.ProcessData"), 1u);
          continue;
        }
        // A refusal up to and including GetName leaves the plug-in without a name to print, so the
        // message uses a general phrase; for later calls it names the avatar.
        const std::string avatar = before_the_name(call) ? "the chosen avatar" : way.avatar;
        EXPECT_EQ(log_lines().back(), "No device is set up for " + avatar + ": " + reason);
        // A Start that could not finish the set-up leaves the panel as before the click: idle,
        // unlocked and ready for another try.
        EXPECT_EQ(mocap_state(), "idle");
        EXPECT_FALSE(bridge_attr("do_mocap").cast<bool>());
        EXPECT_EQ(start_text(), "Start");
        EXPECT_EQ(locked_enabled(), std::vector<bool>(5, true));
      }
    }
  }
}

// The face read by a stopped selection belongs to the avatar before: a
// preparation alone (the face capture switch) does not finish that set-up.
TEST_F(capture, preparation_after_a_stopped_selection_drives_nothing) {
  report_link(true);
  // This call comes after the one for the name, so the selection stops with Jenna chosen but the
  // expression count still at Kevin's 65.
  standin().attr("refuse")("RIFaceComponent.GetExpressionNames", "the host is busy");
  widget<QComboBox>("qtAvatarsComboBox").setCurrentIndex(1);
  EXPECT_EQ(bridge_attr("exp_count").cast<long>(), 65) << "Kevin's";
  // Off and on again runs the preparation twice, and the host refuses nothing this time.
  widget<QCheckBox>("qtFacecapBtn").setCheckState(Qt::Unchecked);
  widget<QCheckBox>("qtFacecapBtn").setCheckState(Qt::Checked);
  // The device is bound to the right avatar, which shows that a successful preparation is not
  // enough to tell that the set-up is complete.
  EXPECT_EQ(driven_avatar(), "Jenna");
  clear_journal();
  feed_frames(2);
  // Frames sent now would carry a face made for 65 expressions to an avatar with 144, so they have
  // to be held back.
  EXPECT_EQ(journal_count("RIFacialDevice.ProcessData"), 0u);

  click_start();  // selects Jenna again, through her face
  EXPECT_EQ(mocap_state(), "preview");
  EXPECT_EQ(bridge_attr("exp_count").cast<long>(), 144);
  EXPECT_EQ(py::len(bridge_attr("exp_array")), 144u);
}

// A failed set-up is said in the status line, amber however well frames
// arrive; the host's error still reaches a Python caller as the host raised it.
TEST_F(capture, failed_set_up_is_amber_and_raised_to_a_python_caller) {
  QTcpServer server;
  QTcpSocket* peer = nullptr;
  // connect_panel makes assertions of its own; without this wrapper the test would go on after a
  // failure there, with peer possibly still null.
  ASSERT_NO_FATAL_FAILURE(connect_panel(server, peer));
  const std::string body = samples::frame_line("body", samples::body_values());
  // Sends a new body frame on each try, so the status line is read while frames are arriving and a
  // warning cannot be put down to a silent server.
  const auto light_reads = [&](const std::string& words) {
    return wait_until([&] {
      send_and_wait(*peer, body);
      return status_line_has(words);
    });
  };
  const std::string green = "color:#2e9d3a", amber = "color:#e0a000";
  // Establishes the healthy colour first; otherwise the amber further down could have been there
  // from the start.
  ASSERT_TRUE(light_reads(green)) << status_line();

  standin().attr("refuse")("RIFacialDevice.Initialize", "the host is busy");
  // The refusal is used up by this one call, which has to raise the host's own error type and
  // text, not the longer wording of the panel.
  EXPECT_PY_ERROR(prepare(), PyExc_RuntimeError, "the host is busy");
  ASSERT_TRUE(light_reads(
      "no avatar is driven: the host refused Initialize: RuntimeError: the host is busy"))
      << status_line();
  EXPECT_TRUE(status_line_has(amber)) << status_line();
  // Frames arrive just as before, so the failed set-up has to outweigh them in the choice of
  // colour.
  EXPECT_FALSE(status_line_has(green)) << status_line();

  // With the refusal spent, a full preparation succeeds and both the colour and the message have
  // to clear.
  prepare();
  ASSERT_TRUE(light_reads(green)) << status_line();
  EXPECT_FALSE(status_line_has("no avatar is driven"));
}

// A set-up that fails under a running capture (from a script) ends it: no
// capture runs on devices bound to no avatar.
TEST_F(capture, set_up_failing_during_a_capture_ends_it) {
  report_link(true);
  click_start();
  // AddAvatar is refused after RemoveAllDevices and AddBodyDevice have run, so the devices the
  // capture was using are already gone.
  standin().attr("refuse")("RIBodyDevice.AddAvatar", "the host is busy");
  EXPECT_PY_ERROR(bridge_attr("update_dialog")(), PyExc_RuntimeError, "the host is busy");
  EXPECT_FALSE(bridge_attr("do_mocap").cast<bool>());
  EXPECT_EQ(mocap_state(), "idle");
  // The capture was a preview, so no report of a take follows this line.
  EXPECT_EQ(log_lines().back(), "End mocaping...");
  EXPECT_EQ(start_text(), "Start");
}

// Does not use the capture fixture, whose SetUp would open the panel before the scene could be
// emptied.
TEST(capture_without_avatar, empty_scene_refuses_to_start) {
  set_scene({});
  open_panel();
  // With the link up, the missing avatar is the only reason left to refuse; otherwise the request
  // to connect would come instead.
  report_link(true);
  widget<QAbstractButton>("qtStartBtn").click();
  EXPECT_EQ(log_lines().back(), "No avatar to capture: open the panel again to choose one");
  EXPECT_FALSE(bridge_attr("do_mocap").cast<bool>());
  EXPECT_EQ(journal_count("RIMocapManager.Start"), 0u);
  EXPECT_EQ(mocap_state(), "idle");
}

// The host refuses frames for an avatar deleted from its scene: the take ends
// with what it holds and nothing drives the avatar any more.
TEST_F(capture, deleted_avatar_is_no_longer_driven) {
  QTcpServer server;
  QTcpSocket* peer = nullptr;
  ASSERT_NO_FATAL_FAILURE(connect_panel(server, peer));
  // Recording, not preview, because the test goes on to read what the finished take holds.
  widget<QRadioButton>("qtRecordRdo").setChecked(true);
  click_start();
  const std::string body = samples::frame_line("body", samples::body_values());
  send_and_wait(*peer, body + body + body);
  standin().attr("remove_avatar")("Kevin");
  // Two frames, so that one still arrives after the first refusal has ended the take.
  send_and_wait(*peer, body + body);

  const auto lines = log_lines();
  ASSERT_GE(lines.size(), 3u);
  // The last line is the take's report, so this range covers the two lines before it: the reason
  // first, then the end of the capture.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end() - 1),
            (std::vector<std::string>{"The avatar was deleted from the scene: it is no longer "
                                      "driven; open the panel again to choose another",
                                      "End mocaping..."}));
  EXPECT_EQ(lines.back().rfind("Take: ", 0), 0u) << lines.back();
  // The take's three frames, and the two the host refused once the avatar was gone.
  const py::dict take = bridge_attr("last_take");
  EXPECT_EQ(take["body_frames"].cast<long>(), 3);
  // Both late frames count as refused, although the first of them was enough to end the take.
  EXPECT_EQ(take["refused_frames"].cast<long>(), 2);
  EXPECT_EQ(take["ended_by"].cast<std::string>(), "deleted avatar");
  EXPECT_EQ(mocap_state(), "idle");
  // The host's own record of the take must agree with the bridge's count of three frames.
  EXPECT_EQ(py::len(standin().attr("last_take")()["body"]), 3u);
  // The devices are removed as well, so nothing stays bound to the deleted avatar.
  EXPECT_EQ(standin().attr("device_count")().cast<int>(), 0);
  EXPECT_TRUE(bridge_attr("mocap_avatar").is_none());

  // Compared with an earlier count rather than with zero, because the frames of the take are
  // already in the journal.
  const auto device_calls = journal_count("RIBodyDevice.ProcessData");
  send_and_wait(*peer, body + body);
  EXPECT_EQ(journal_count("RIBodyDevice.ProcessData"), device_calls) << "nothing drives it";
  // The link is still up, so Start is refused for want of an avatar, with the same words as in an
  // empty scene.
  click_start();
  EXPECT_EQ(log_lines().back(), "No avatar to capture: open the panel again to choose one");
  EXPECT_EQ(mocap_state(), "idle");
}

}  // namespace
}  // namespace orvinta::testing
