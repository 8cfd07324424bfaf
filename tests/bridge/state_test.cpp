// The bridge state as a host script sees it.
#include <pybind11/stl.h>

#include "harness.h"

namespace orvinta::testing {
namespace {

// Reads the module before anything else has touched it, so each value here is the one that loading
// alone leaves. Counts and lists start empty, and the four objects on the last loop's list exist
// as names but hold None.
TEST(state, right_after_load) {
  auto m = bridge();
  EXPECT_TRUE(m.attr("do_facecap").cast<bool>());
  for (const char* name : {"do_mocap", "connected"})
    EXPECT_FALSE(m.attr(name).cast<bool>()) << name;
  EXPECT_EQ(m.attr("sensitivity").cast<double>(), 1.0);
  for (const char* name :
       {"brow_strength", "eye_strength", "nose_strength", "mouth_strength", "jaw_strength"})
    EXPECT_EQ(m.attr(name).cast<int>(), 1) << name;
  for (const char* name : {"exp_count", "part_index"})
    EXPECT_EQ(m.attr(name).cast<long>(), 0) << name;
  for (const char* name : {"hip_x", "hip_y", "hip_z"})
    EXPECT_EQ(m.attr(name).cast<double>(), 0.0) << name;
  for (const char* name : {"quaternions", "exps"}) EXPECT_EQ(py::len(m.attr(name)), 0u) << name;
  EXPECT_EQ(py::len(m.attr("ui")), 0u);
  for (const char* name : {"mocap_avatar", "network_callback", "body_device", "facial_device"})
    EXPECT_TRUE(m.attr(name).is_none()) << name;
  EXPECT_FALSE(m.attr("tcp_client").attr("IsConnected")().cast<bool>());
  // Unlike the names above that read as None, these have no value yet, so a script that reads one
  // gets an attribute error. Giving them a default at load would change what hasattr tells a
  // script.
  for (const char* name : {"avatar_index", "face_type", "exp_array", "data"})
    EXPECT_FALSE(py::hasattr(m, name)) << name << " is set before its first write";
  EXPECT_TRUE(py_equal(m.attr("rl_plugin_info"),
                       py::dict(py::arg("ap") = "iClone", py::arg("ap_version") = "8.0")));
}

// The list must match in length and order, so a second import that ran the start-up calls again
// would add entries and fail here.
TEST(state, load_makes_one_client_then_fetches_the_manager_once) {
  bridge();
  py::module_::import("importlib").attr("import_module")("OrvintaMoCap");
  EXPECT_EQ(journal_calls(), (std::vector<std::string>{"RTcpClient", "RGlobal.GetMocapManager"}));
}

TEST(state, tables_read_by_name) {
  auto m = bridge();
  EXPECT_EQ(py::len(m.attr("bone_list")), 59u);
  // 59 bones with six numbers each, three for position and three for rotation: 59 * 6 = 354.
  EXPECT_EQ(py::len(m.attr("t_pose_data")), 354u);
  EXPECT_EQ(m.attr("hips").cast<std::vector<std::string>>(),
            (std::vector<std::string>{"hips", "", "Hips"}));
  EXPECT_EQ(m.attr("lefthandpinky3").cast<std::vector<std::string>>()[2], "LeftHandPinky3");
  EXPECT_EQ(
      m.attr("supported_type").cast<std::vector<std::string>>(),
      (std::vector<std::string>{"IC7 Standard", "CC4 Standard", "CC4 Extended", "CC5 MetaHuman"}));
  EXPECT_EQ(py::len(m.attr("ic7_stardard_mapping")), 132u);
  EXPECT_EQ(m.attr("jaw_bs_ids").cast<std::vector<int>>(), (std::vector<int>{14, 15, 16, 17, 51}));
  EXPECT_TRUE(
      py::isinstance(m.attr("NetworkEventCallback"), py::module_::import("builtins").attr("type")));
  EXPECT_FALSE(py::hasattr(m, "no_such_value"));
}

// The scene must have an avatar before the panel opens, since the rotations are read straight
// afterwards. There are 60 of them, one more than the 59 bones, and the first is the identity with
// its scalar part in front.
TEST(state, quaternions_read_as_scalar_first_tuples) {
  set_scene({{"Kevin", "CC4 Standard", 65}});
  open_panel();
  const auto quaternions = bridge_attr("quaternions").cast<std::vector<std::vector<double>>>();
  ASSERT_EQ(quaternions.size(), 60u);
  EXPECT_EQ(quaternions.front(), (std::vector<double>{1, 0, 0, 0}));
}

}  // namespace
}  // namespace orvinta::testing
