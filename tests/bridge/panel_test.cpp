// The menu entry, the dock panel built from the layout file, and the
// handlers behind its controls, driven through the real widgets.
#include <pybind11/stl.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSlider>
#include <QTcpServer>
#include <QTemporaryDir>
#include <string>

#include "core/face_parts.h"
#include "harness.h"

namespace orvinta::testing {
namespace {

// The bridge keeps the dock's address as an integer under "dialog", and the cast turns it back
// into a pointer with no check of its type. Call this only once a panel has been built, and again
// after each rebuild, since the entry then names another dock.
QDockWidget* dock_widget() {
  return reinterpret_cast<QDockWidget*>(bridge_attr("ui")["dialog"].cast<std::uintptr_t>());
}

std::vector<std::string> keys_of_ui() {
  return py::list(bridge_attr("ui").attr("keys")()).cast<std::vector<std::string>>();
}

std::vector<std::string> combo_items(const QComboBox& box) {
  std::vector<std::string> items;
  for (int i = 0; i < box.count(); ++i) items.push_back(box.itemText(i).toStdString());
  return items;
}

// A copy of the plug-in folder whose layout file `edit` may change or remove.
class PluginFolder {
 public:
  // Copies both modules under their bare names, so a file such as main.something.so becomes
  // main.so. The layout is then read into a string that `edit` changes in place. Setting `keep` to
  // false leaves the folder with no layout file at all, rather than an empty one.
  explicit PluginFolder(const std::function<void(QString& layout, bool& keep)>& edit) {
    const QDir built(QString::fromStdString(plugin_dir()));
    for (const char* module : {"main", "OrvintaMoCap"}) {
      const auto found = built.entryList({QString("%1.*so").arg(module)}, QDir::Files);
      QFile::copy(built.filePath(found.first()), dir_.filePath(QString(module) + ".so"));
    }
    QFile source(built.filePath("OrvintaMoCap.ui"));
    source.open(QFile::ReadOnly);
    QString layout = QString::fromUtf8(source.readAll());
    bool keep = true;
    edit(layout, keep);
    if (!keep) return;
    QFile target(dir_.filePath("OrvintaMoCap.ui"));
    target.open(QFile::WriteOnly);
    target.write(layout.toUtf8());
  }
  std::string path() const { return dir_.path().toStdString(); }

 private:
  // Removes the folder from disk when it is destroyed, so a test must keep its PluginFolder alive
  // for as long as a panel may still be built from it.
  QTemporaryDir dir_;
};

TEST(panel, first_entry_call_makes_the_menu) {
  load_plugin();
  auto* menu = host_window().menuBar()->findChild<QMenu*>("orvinta_menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), "Merrowdale Tech");
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), "Orvinta MoCap");
  EXPECT_EQ(journal_count("RUi.AddMenu"), 1u);
  EXPECT_EQ(py::str(journal_args("RUi.AddMenu")[0][0]).cast<std::string>(), "Merrowdale Tech");
}

TEST(panel, existing_maker_menu_is_used_unchanged) {
  py::module_::import("RLPy").attr("RUi").attr("GetMainWindow")();
  QMenu* other = host_window().menuBar()->addMenu("Another Orvinta Tool");
  // Named before the plug-in loads, because the menu is found by its object name: the title here
  // differs from the plug-in's own, and still no second menu is added.
  other->setObjectName("orvinta_menu");
  load_plugin();
  EXPECT_EQ(journal_count("RUi.AddMenu"), 0u);
  EXPECT_EQ(other->title(), "Another Orvinta Tool");
  ASSERT_EQ(other->actions().size(), 1);
  EXPECT_EQ(other->actions()[0]->objectName(), "body_mocap_action");
}

TEST(panel, rebuild_closes_the_old_dock_window) {
  open_panel();
  QDockWidget* first = dock_widget();
  EXPECT_FALSE(first->isHidden());
  EXPECT_EQ(first->windowTitle(), "Orvinta Motion & Facial Capture");
  choose_menu_entry();
  EXPECT_TRUE(first->isHidden());
  EXPECT_NE(dock_widget(), first);
  EXPECT_FALSE(dock_widget()->isHidden());
  EXPECT_EQ(journal_count("RIDockWidget.Close"), 1u);
  // The exact list shows that a rebuild replaces the entries of `ui` and leaves no extra ones
  // behind.
  EXPECT_EQ(keys_of_ui(), (std::vector<std::string>{"window", "widget", "dialog"}));
}

// A host may only hide a closed dock, so the old panel's widgets outlive the
// panel they were built for: they still drive the bridge, and what they draw
// or log goes to the panel built last.
TEST(panel, a_closed_panels_controls_reach_the_panel_built_last) {
  open_panel();
  // A QPointer turns null when its widget is deleted, so the assertion after the rebuild proves
  // that the old controls still exist before they are used.
  QPointer<QAbstractButton> old_start = &widget<QAbstractButton>("qtStartBtn");
  QPointer<QSlider> old_slider = &widget<QSlider>("qtSlider");
  choose_menu_entry();  // the stand-in deletes the old dock only later
  ASSERT_TRUE(old_start && old_slider);
  // The lookup by name now finds the new panel's button, which confirms that `old_start` belongs
  // to the closed one.
  ASSERT_NE(&widget<QAbstractButton>("qtStartBtn"), old_start.data());
  old_start->click();
  EXPECT_EQ(log_lines().back(), "Please connect first");
  // Picks a value other than the current one, since a QSlider emits valueChanged only on a real
  // change. Setting 5 on a slider already at 5 would test nothing.
  old_slider->setValue(old_slider->value() == 5 ? 6 : 5);
  EXPECT_DOUBLE_EQ(bridge_attr("sensitivity").cast<double>(), old_slider->value() / 10.0);
}

TEST(panel, avatar_box_lists_the_scene_in_order_without_a_selection_run) {
  set_scene({{"Kevin", "CC4 Standard", 65},
             {"Jenna", "CC4 Extended", 144},
             {"Mira", "IC7 Standard", 132}});
  open_panel();
  EXPECT_EQ(combo_items(widget<QComboBox>("qtAvatarsComboBox")),
            (std::vector<std::string>{"Kevin", "Jenna", "Mira"}));
  EXPECT_EQ(bridge_attr("avatar_index").cast<long>(), 0);
  // create_dialog and one update_dialog; an on_avatar_change would have read the scene again.
  EXPECT_EQ(journal_count("RScene.GetAvatars"), 2u);
  // A single line means that the selection ran once. Filling the box with three names must not
  // count as the user choosing an avatar.
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"Avatar: Kevin Selected"}));
}

// The two indexes differ in how long they last: the avatar goes back to the first of the scene
// with each new panel, while the body part is kept in the bridge and shown again by the new box.
TEST(panel, rebuild_resets_avatar_index_and_shows_the_kept_body_part) {
  set_scene({{"Kevin", "CC4 Standard", 65}, {"Jenna", "CC4 Extended", 144}});
  open_panel();
  widget<QComboBox>("qtAvatarsComboBox").setCurrentIndex(1);
  widget<QComboBox>("qtAvatarPartComboBox").setCurrentIndex(2);
  EXPECT_EQ(bridge_attr("avatar_index").cast<long>(), 1);
  choose_menu_entry();
  EXPECT_EQ(bridge_attr("avatar_index").cast<long>(), 0);
  EXPECT_EQ(bridge_attr("part_index").cast<long>(), 2);
  EXPECT_EQ(widget<QComboBox>("qtAvatarPartComboBox").currentIndex(), 2);
  // The new panel starts with an empty log, so only its own selection is listed, not the lines of
  // the panel before it.
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"Avatar: Kevin Selected"}));
}

TEST(panel, show_log_adds_exactly_the_message) {
  open_panel();
  const auto before = log_lines();
  bridge_attr("show_log")("Please connect first");
  // Comparing the whole list, not just its last line, also catches an added prefix, a blank line
  // or a message logged twice.
  auto expected = before;
  expected.push_back("Please connect first");
  EXPECT_EQ(log_lines(), expected);
  bridge_attr("show_log")("<b>not markup</b>");
  EXPECT_EQ(log_lines().back(), "<b>not markup</b>");
}

// A long session must not grow the log without end: its last lines stay.
TEST(panel, log_keeps_its_last_lines) {
  open_panel();
  for (int i = 0; i < 6000; ++i) bridge_attr("show_log")("line " + std::to_string(i));
  const auto lines = log_lines();
  ASSERT_EQ(lines.size(), 5000u);
  EXPECT_EQ(lines.front(), "line 1000");
  EXPECT_EQ(lines.back(), "line 5999");
}

TEST(panel, missing_layout_file_is_a_clear_error) {
  PluginFolder folder([](QString&, bool& keep) { keep = false; });
  use_plugin_dir(folder.path());
  // Created before the panel opens, so that it catches the error text of the build. The failure is
  // read from there, as open_panel itself does not throw.
  Console console;
  open_panel();
  EXPECT_NE(console.err().find("OrvintaMoCap.ui"), std::string::npos) << console.err();
  EXPECT_TRUE(bridge_attr("ui")["widget"].is_none());
  EXPECT_EQ(journal_count("RIDockWidget.Show"), 0u);
  EXPECT_EQ(journal_count("RScene.GetAvatars"), 0u) << "the selection must not run";
  choose_menu_entry();  // tries again, closing the window of the failed build
  // The failed build never showed its window but had already made one, and the next try must close
  // it instead of leaving it behind.
  EXPECT_EQ(journal_count("RIDockWidget.Close"), 1u);
}

TEST(panel, missing_widget_is_an_error_naming_it) {
  PluginFolder folder(
      [](QString& layout, bool&) { layout.replace("name=\"qtJawBtn\"", "name=\"someOtherBox\""); });
  use_plugin_dir(folder.path());
  Console console;
  open_panel();
  EXPECT_NE(console.err().find("qtJawBtn"), std::string::npos) << console.err();
  // The build stops at the missing box, before the dock is shown, so the user never sees a panel
  // with some of its controls dead.
  EXPECT_EQ(journal_count("RIDockWidget.Show"), 0u);
  // Connections made before the missing widget stay.
  widget<QSlider>("qtSlider").setValue(3);
  EXPECT_DOUBLE_EQ(bridge_attr("sensitivity").cast<double>(), 0.3);
}

// The status line is the one widget a layout may leave out.
TEST(panel, layout_without_the_status_line_works_as_before) {
  PluginFolder folder([](QString& layout, bool&) {
    // Only the object name changes. The label itself stays in the layout, so what is tested is the
    // failed lookup and not a different arrangement of widgets.
    layout.replace("name=\"qtLinkStatus\"", "name=\"someOtherLabel\"");
  });
  use_plugin_dir(folder.path());
  QTcpServer server;
  // Port 0 lets the system choose a free port, which is read back below for the address field. A
  // fixed number could clash with another process.
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  Console console;
  open_panel();
  EXPECT_EQ(console.err(), "");
  EXPECT_EQ(journal_count("RIDockWidget.Show"), 1u);
  widget<QLineEdit>("qtServerEdit").setText(QString("127.0.0.1:%1").arg(server.serverPort()));
  widget<QAbstractButton>("qtConnectBtn").click();
  // The connection is completed by the event loop, so the click alone is not enough and the state
  // has to be polled.
  ASSERT_TRUE(wait_until([] { return bridge_attr("connected").cast<bool>(); }));
  EXPECT_EQ(bridge_attr("link_stats")["state"].cast<std::string>(), "up");
  EXPECT_EQ(widget<QAbstractButton>("qtConnectBtn").text(), "Disconnect");
}

TEST(handlers, slider_sets_sensitivity) {
  open_panel();
  const struct {
    int position;
    double sensitivity;
  } rows[] = {{5, 0.5}, {1, 0.1}, {10, 1.0}, {7, 0.7}, {0, 0.1}};  // no 0: it would freeze
  for (const auto& row : rows) {
    widget<QSlider>("qtSlider").setValue(row.position);
    EXPECT_DOUBLE_EQ(bridge_attr("sensitivity").cast<double>(), row.sensitivity) << row.position;
  }
}

// Beyond 1 the filter overshoots and diverges; below 0 it runs away.
TEST(handlers, sensitivity_stays_in_the_filter_range_whatever_the_value) {
  PluginFolder folder([](QString& layout, bool&) {
    const QString maximum = "<property name=\"maximum\">\n         <number>10</number>";
    // Without this check a reformatted layout would make the replacement do nothing. The slider
    // would then stop at 10, give 1.0 and pass without ever testing the limit.
    ASSERT_TRUE(layout.contains(maximum));
    layout.replace(maximum, "<property name=\"maximum\">\n         <number>100</number>");
  });
  use_plugin_dir(folder.path());
  open_panel();
  widget<QSlider>("qtSlider").setValue(60);
  EXPECT_DOUBLE_EQ(bridge_attr("sensitivity").cast<double>(), 1.0) << "a layout's wider slider";
  const struct {
    int value;
    // The handler is called directly here, so the slider's limits do not apply: 25 would be 2.5
    // and is cut to 1.0, -4 is raised to 0.0, and 0 really gives 0.0.
    double sensitivity;
  } from_a_script[] = {{25, 1.0}, {11, 1.0}, {-4, 0.0}, {0, 0.0}, {4, 0.4}};
  for (const auto& row : from_a_script) {
    bridge_attr("on_value_change")(row.value);
    EXPECT_DOUBLE_EQ(bridge_attr("sensitivity").cast<double>(), row.sensitivity) << row.value;
  }
}

TEST(handlers, face_part_boxes_set_their_strength_only) {
  open_panel();
  for (const auto& part : core::face_parts) {
    clear_journal();
    auto& box = widget<QCheckBox>(part.box);
    // The third state has to be switched on for the half-checked case, which must count as off,
    // just like an unchecked box.
    box.setTristate(true);
    for (auto [state, expected] : {std::pair{Qt::Unchecked, 0}, std::pair{Qt::Checked, 1},
                                   std::pair{Qt::PartiallyChecked, 0}}) {
      box.setCheckState(state);
      // Checks every part after each change: the one under test follows its box, and the others
      // must stay at 1. Parts are told apart by address, so both loops must go by reference.
      for (const auto& other : core::face_parts)
        EXPECT_EQ(bridge_attr(std::string(other.strength_name).c_str()).cast<int>(),
                  &other == &part ? expected : 1)
            << part.box << " state " << state << " " << other.strength_name;
    }
    // Puts the strength back to 1, which the next part's checks expect of all the others.
    box.setCheckState(Qt::Checked);
    EXPECT_EQ(journal_count("RIMocapManager.RemoveAllDevices"), 0u) << "no new preparation";
  }
}

TEST(handlers, face_capture_switch_rebuilds_devices) {
  open_panel();
  const py::object first_face_device = bridge_attr("facial_device");
  // Drops the calls made while the panel opened, so the counts below start from the first use of
  // the switch.
  clear_journal();
  widget<QCheckBox>("qtFacecapBtn").setCheckState(Qt::Unchecked);
  EXPECT_FALSE(bridge_attr("do_facecap").cast<bool>());
  EXPECT_EQ(journal_count("RIMocapManager.AddBodyDevice"), 1u);
  EXPECT_EQ(journal_count("RIMocapManager.AddFacialDevice"), 0u);
  EXPECT_EQ(py::module_::import("RLPy").attr("standin").attr("device_count")().cast<int>(), 1);
  // The face device is taken out of the host but its object is kept in the bridge, so switching
  // capture back on need not make a new one.
  EXPECT_TRUE(py_is(bridge_attr("facial_device"), first_face_device));

  widget<QCheckBox>("qtFacecapBtn").setCheckState(Qt::PartiallyChecked);
  EXPECT_FALSE(bridge_attr("do_facecap").cast<bool>());
  widget<QCheckBox>("qtFacecapBtn").setCheckState(Qt::Checked);
  EXPECT_TRUE(bridge_attr("do_facecap").cast<bool>());
  // Counted since the journal was cleared: the unchecked and half-checked steps added no face
  // device, and only the fully checked one did.
  EXPECT_EQ(journal_count("RIMocapManager.AddFacialDevice"), 1u);
  EXPECT_EQ(py::module_::import("RLPy").attr("standin").attr("device_count")().cast<int>(), 2);

  // A rebuilt panel shows the switch as the state has it.
  widget<QCheckBox>("qtFacecapBtn").setCheckState(Qt::Unchecked);
  choose_menu_entry();
  EXPECT_FALSE(bridge_attr("do_facecap").cast<bool>());
  EXPECT_FALSE(widget<QCheckBox>("qtFacecapBtn").isChecked());
}

TEST(handlers, body_part_box_prepares_again_for_that_part) {
  open_panel();
  clear_journal();
  widget<QComboBox>("qtAvatarPartComboBox").setCurrentIndex(1);
  EXPECT_EQ(bridge_attr("part_index").cast<long>(), 1);
  const auto parts = journal_args("RIBodySetting.SetActivePart");
  // One call means one preparation: a change of the box must not set the devices up twice.
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(py::str(parts[0][0]).cast<std::string>(), "EBodyActivePart_UpperBody");
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"Avatar: Kevin Selected"}));
}

}  // namespace
}  // namespace orvinta::testing
