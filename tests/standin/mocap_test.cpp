/*
 * Drives the motion capture part of the RLPy module from Python and checks the outcome in the C++
 * model behind it. run executes a script, eval brings a value back, and error_of names the
 * exception a statement raises, or gives an empty string. Names made by one run stay usable in
 * later calls of the same test, so scripts build on each other. Both languages act on the one
 * MocapManagerModel instance, and several tests count on it starting idle and without devices.
 */
#include <algorithm>

#include "mocap_manager.h"
#include "rlpy_fixture.h"

namespace standin = orvinta::standin;

namespace {

// The body device part of the plug-in's preparation, enough to record with.
const char* kPrepare = R"(
avatar = RLPy.RScene.GetAvatars()[0]
manager = RLPy.RGlobal.GetMocapManager()
manager.RemoveAllDevices()
body = manager.AddBodyDevice("BodyDevice")
body.AddAvatar(avatar)
body.SetEnable(avatar, True)
bones = [["hips", "", "RL_BoneRoot"]] + [["b%d" % i, "hips", "h%d" % i] for i in range(58)]
body.Initialize(bones)
body.SetTPoseData(avatar, [0.0] * 354)
face = manager.AddFacialDevice("FacialDevice")
face.AddAvatar(avatar)
face.Initialize()
face.SetEnable(avatar, True)
)";

// Gives the C++ view of the object that scripts get from GetMocapManager, so a test can check a
// script's effect without asking Python.
standin::MocapManagerModel& manager() {
  return standin::MocapManagerModel::instance();
}

}  // namespace

TEST_F(rlpy, manager_holds_the_devices_added_until_remove_all_devices) {
  run(R"(
manager = RLPy.RGlobal.GetMocapManager()
same_manager = manager is RLPy.RGlobal.GetMocapManager()
first = manager.AddBodyDevice("BodyDevice")
second = manager.AddBodyDevice("Other")
face = manager.AddFacialDevice("FacialDevice")
)");
  EXPECT_TRUE(eval("same_manager").cast<bool>());
  // A second body device does not replace the first: two bodies and one face make 3. body_device()
  // then gives the one added last, "Other".
  EXPECT_EQ(manager().device_count(), 3u);
  ASSERT_NE(manager().body_device(), nullptr);
  EXPECT_EQ(manager().body_device()->name, "Other");
  EXPECT_EQ(manager().facial_device()->name, "FacialDevice");
  run("manager.RemoveAllDevices()");
  EXPECT_EQ(manager().device_count(), 0u);
  EXPECT_EQ(manager().body_device(), nullptr);
  EXPECT_EQ(eval("RLPy.standin.device_count()").cast<int>(), 0);
}

TEST_F(rlpy, device_setting_objects_are_live) {
  struct Case {
    const char* statement;
    // A pointer to member lets each row name the settings field its statement must change, read
    // below with settings.*c.field.
    std::string standin::BodyDeviceSettings::*field;
    const char* expected;
  };
  const Case cases[] = {
      {"rotation.SetType(RLPy.ERotationType_Quaternion)",
       &standin::BodyDeviceSettings::rotation_type, "ERotationType_Quaternion"},
      {"rotation.SetUnit(RLPy.ERotationUnit_Radians)", &standin::BodyDeviceSettings::rotation_unit,
       "ERotationUnit_Radians"},
      {"rotation.SetEulerOrder(RLPy.EEulerOrder_YXZ)", &standin::BodyDeviceSettings::euler_order,
       "EEulerOrder_YXZ"},
      {"rotation.SetCoordinateSpace(RLPy.ECoordinateSpace_World)",
       &standin::BodyDeviceSettings::rotation_space, "ECoordinateSpace_World"},
      {"position.SetUnit(RLPy.EPositionUnit_Meters)", &standin::BodyDeviceSettings::position_unit,
       "EPositionUnit_Meters"},
      {"position.SetCoordinateSpace(RLPy.ECoordinateSpace_World)",
       &standin::BodyDeviceSettings::position_space, "ECoordinateSpace_World"},
      {"setting.SetMocapCoordinate(RLPy.ECoordinateAxis_Z, RLPy.ECoordinateAxis_X, "
       "RLPy.ECoordinateSystem_RightHand)",
       &standin::BodyDeviceSettings::coordinate_system, "ECoordinateSystem_RightHand"},
  };
  // The setting objects are fetched once, before the loop. Each setter must reach the device
  // through them at once, with no call that hands the setting back, unlike the body setting in the
  // next test.
  run(R"(
body = RLPy.RGlobal.GetMocapManager().AddBodyDevice("BodyDevice")
setting = body.GetDeviceSetting()
position = setting.GetPositionSetting()
rotation = setting.GetRotationSetting()
)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    run(c.statement);
    EXPECT_EQ(manager().body_device()->settings.*c.field, c.expected);
  }
  run("setting.SetCoordinateOffset(2, [1, 2, 3])");
  EXPECT_EQ(manager().body_device()->settings.offset_index, 2);
  EXPECT_EQ(manager().body_device()->settings.coordinate_offset, (std::vector<double>{1, 2, 3}));
}

TEST_F(rlpy, body_setting_takes_effect_when_handed_back) {
  run(R"(
avatar = RLPy.RScene.GetAvatars()[1]
body = RLPy.RGlobal.GetMocapManager().AddBodyDevice("BodyDevice")
setting = body.GetBodySetting(avatar)
setting.SetReferenceAvatar(avatar)
setting.SetActivePart(RLPy.EBodyActivePart_UpperBody)
setting.SetMotionApplyMode(RLPy.EMotionApplyMode_ReferenceToAvatar)
)");
  // A reference, not a copy: the same s must show the old part before SetBodySetting and the new
  // values after it.
  const auto& s = manager().body_device()->settings;
  EXPECT_EQ(s.active_part, "EBodyActivePart_FullBody");
  run("body.SetBodySetting(avatar, setting)");
  EXPECT_EQ(s.active_part, "EBodyActivePart_UpperBody");
  EXPECT_EQ(s.reference_avatar, "Jenna");
  EXPECT_EQ(s.motion_apply_mode, "EMotionApplyMode_ReferenceToAvatar");
}

TEST_F(rlpy, start_and_stop_move_the_manager_between_states) {
  struct Case {
    const char* statement;
    const char* state;
  };
  const Case cases[] = {
      {"manager.Start(RLPy.EMocapState_Preview)", "preview"},
      {"manager.Stop()", "idle"},
      {"manager.Start(RLPy.EMocapState_Record)", "record"},
      {"manager.Start(RLPy.EMocapState_Preview)", "preview"},
      {"manager.Start(RLPy.EMocapState_Idle)", "idle"},
  };
  run("manager = RLPy.RGlobal.GetMocapManager()");
  // The order of the rows matters, as each starts from the state the one before left. Record goes
  // to Preview with no Stop between, and Start with the Idle state ends a preview just as Stop
  // does.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    run(c.statement);
    EXPECT_EQ(eval("RLPy.standin.mocap_state()").cast<std::string>(), c.state);
  }
}

TEST_F(rlpy, record_run_hands_over_a_take_with_every_frame) {
  std::vector<standin::Take> takes;
  // Stop hands the finished take to this callback, so it has to be in place before the script
  // runs.
  manager().on_take_finished = [&](const standin::Take& t) { takes.push_back(t); };
  run(kPrepare);
  run(R"(
manager.Start(RLPy.EMocapState_Record)
for i in range(5):
    body.ProcessData(0, [float(i)] * 354)
for i in range(3):
    face.ProcessData(avatar, [i / 10.0] * 65)
manager.Stop()
)");
  ASSERT_EQ(takes.size(), 1u);
  const standin::Take& t = takes[0];
  EXPECT_EQ(t.avatar, "Kevin");
  // The prepared hips and 58 further bones make 59, and at six values a bone a body frame has 59 *
  // 6 = 354 values.
  EXPECT_EQ(t.bones.size(), 59u);
  EXPECT_EQ(t.expression_names.size(), 65u);
  ASSERT_EQ(t.body.size(), 5u);
  ASSERT_EQ(t.face.size(), 3u);
  for (std::size_t i = 0; i < t.body.size(); ++i) {
    // Frame i was filled with the number i, so its last value shows both that frames kept their
    // order and that the full width arrived; at() throws if the frame is shorter.
    EXPECT_EQ(t.body[i].values.at(353), static_cast<double>(i));
    if (i > 0) {
      // Times may be equal, since frames sent in a quick loop can share a clock reading; they must
      // only never go back.
      EXPECT_GE(t.body[i].time_s, t.body[i - 1].time_s);
    }
  }
  EXPECT_DOUBLE_EQ(t.face[2].weights.at(0), 0.2);
  EXPECT_EQ(eval("len(RLPy.standin.last_take()['body'])").cast<int>(), 5);
}

TEST_F(rlpy, preview_and_removed_devices_record_nothing) {
  int takes = 0;
  manager().on_take_finished = [&](const standin::Take&) { ++takes; };
  run(kPrepare);
  run(R"(
manager.Start(RLPy.EMocapState_Preview)
body.ProcessData(0, [1.0] * 354)
manager.Stop()
manager.Start(RLPy.EMocapState_Record)
manager.RemoveAllDevices()
body.ProcessData(0, [2.0] * 354)
manager.Stop()
)");
  // Stopping the preview gives no take, while stopping the recording gives one even though its
  // devices were removed. The script's body object still accepts a frame after the removal, but
  // that frame is not recorded, so the take's body is empty.
  EXPECT_EQ(takes, 1);
  ASSERT_NE(manager().last_take(), nullptr);
  EXPECT_TRUE(manager().last_take()->body.empty());
}

TEST_F(rlpy, devices_keep_the_latest_frame) {
  int frames = 0;
  manager().on_frame = [&] { ++frames; };
  run(kPrepare);
  run(R"(
body.ProcessData(0, [3.5] * 354)
face.ProcessData(avatar, [0.25] * 65)
)");
  // One body frame and one face frame make 2 calls. The manager was never started, so devices take
  // frames and report them while idle as well.
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(eval("RLPy.standin.body_frames_received()").cast<int>(), 1);
  EXPECT_TRUE(eval("RLPy.standin.last_body_values() == [3.5] * 354").cast<bool>());
  EXPECT_TRUE(eval("RLPy.standin.last_face_weights() == [0.25] * 65").cast<bool>());
  EXPECT_TRUE(eval("RLPy.standin.facial_device()['initialized']").cast<bool>());
  EXPECT_EQ(eval("RLPy.standin.body_device()['avatar']").cast<std::string>(), "Kevin");
}

TEST_F(rlpy, malformed_device_data_raises_python_errors) {
  struct Case {
    const char* statement;
    const char* error;
  };
  const Case cases[] = {
      {"body.ProcessData(0, [0.0] * 353)", "ValueError"},
      {"body.ProcessData(0, ['x'] * 354)", "TypeError"},
      {"body.SetTPoseData(avatar, [0.0] * 10)", "ValueError"},
      {"body.Initialize([['hips', '']])", "ValueError"},
      {"body.AddAvatar('Kevin')", "TypeError"},
      {"face.ProcessData(avatar, 5)", "TypeError"},
  };
  run(kPrepare);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    // Data of the right type but the wrong size, such as 353 values or a bone with two fields,
    // raises ValueError; a wrong type raises TypeError.
    EXPECT_EQ(error_of(c.statement), c.error);
  }
  // Two of the statements sent body frames, and both were turned down before being counted.
  EXPECT_EQ(manager().body_device()->frames_received, 0u);
}

// A host that cannot carry a call out: the call raises and nothing changes.
TEST_F(rlpy, refused_calls_raise_and_change_nothing_until_the_count_is_spent) {
  run(R"(
manager = RLPy.RGlobal.GetMocapManager()
RLPy.standin.refuse("RIMocapManager.Start", "busy", 2)
)");
  // The refusal was set for 2 calls, so two attempts fail and leave the manager idle, and the
  // third goes through.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(error_of("manager.Start(RLPy.EMocapState_Preview)"), "RuntimeError") << i;
    EXPECT_EQ(manager().state(), standin::MocapState::Idle);
  }
  EXPECT_EQ(error_of("manager.Start(RLPy.EMocapState_Preview)"), "") << "the count is spent";
  EXPECT_EQ(manager().state(), standin::MocapState::Preview);

  // A count of -1 does not run out: the refusal holds until clear_refusals, and meanwhile the
  // preview goes on.
  run(R"(RLPy.standin.refuse("RIMocapManager.Stop", "busy", -1))");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(error_of("manager.Stop()"), "RuntimeError") << i;
  EXPECT_EQ(manager().state(), standin::MocapState::Preview);
  run("RLPy.standin.clear_refusals()");
  EXPECT_EQ(error_of("manager.Stop()"), "");
  EXPECT_EQ(manager().state(), standin::MocapState::Idle);
  const auto calls = journal_calls();
  // The journal also records refused calls: three refused and one that succeeded make 4.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "RIMocapManager.Stop"), 4) << "each attempt";
}

TEST_F(rlpy, deleted_avatar_leaves_the_scene_and_its_devices_refuse_frames) {
  run(kPrepare);
  run(R"(
jenna = RLPy.RScene.GetAvatars()[1]
RLPy.standin.remove_avatar(avatar.GetName())
)");
  // The script's avatar variable still holds the object after the deletion, so `is` can look for
  // that very object in the scene.
  EXPECT_FALSE(eval("any(a is avatar for a in RLPy.RScene.GetAvatars())").cast<bool>());
  EXPECT_TRUE(eval("RLPy.RScene.GetAvatars()[0] is jenna").cast<bool>()) << "the rest stay";
  // The devices outlive their avatar. Frames for it raise an error instead of being dropped
  // quietly, and the count checked below stays at 0.
  EXPECT_EQ(error_of("body.ProcessData(0, [0.0] * 354)"), "RuntimeError");
  EXPECT_EQ(error_of("face.ProcessData(avatar, [0.0] * 65)"), "RuntimeError");
  EXPECT_EQ(manager().body_device()->frames_received, 0u);
  EXPECT_EQ(error_of("RLPy.standin.remove_avatar('Nobody')"), "KeyError");
}
