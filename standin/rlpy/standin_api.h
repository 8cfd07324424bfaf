// The stand-in host's own C++ side of RLPy: what the host window, the tests
// and the benchmarks read and steer directly. The Python surface that the
// plug-in calls is bound over these models in the bind_*.cpp files.
#pragma once

#include <pybind11/pybind11.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QDockWidget;
class QMainWindow;

namespace orvinta::standin {

// ---- scene ----------------------------------------------------------------
struct AvatarModel {
  std::string name;
  std::string expression_set;            // what GetExpressionSetUid answers
  std::vector<std::string> expressions;  // what GetExpressionNames answers
};

// Scene file: {"avatars": [{"name": ..., "expression_set": ..., "expressions": [...]}
//              or {"name": ..., "expression_set": ..., "expression_count": N}, ...]}
// With a count, the names are made up: for a supported set of its usual size
// they follow the face weight that drives each expression.
// Throws std::runtime_error naming the file and the fault.
std::vector<AvatarModel> load_scene_file(const std::string& path);
std::vector<AvatarModel> parse_scene_json(const std::string& text);
std::vector<AvatarModel> default_scene();
// Expression names for a set of `count` expressions (see the file format).
std::vector<std::string> make_expression_names(const std::string& expression_set,
                                               std::size_t count);
void set_scene(std::vector<AvatarModel> avatars);
const std::vector<AvatarModel>& scene();
// The avatars as the Python surface hands them out: one object per scene
// entry, the same object while the scene stays.
const std::vector<std::shared_ptr<AvatarModel>>& scene_avatars();

// ---- host window ----------------------------------------------------------
// The host application registers its main window before the plug-in loads;
// without one, RLPy makes a plain main window of its own on first use.
void set_main_window(QMainWindow* window);
QMainWindow* main_window();
// Runs each time RIDockWidget.Show shows a dock window (null: none).
void set_dock_shown_hook(std::function<void(QDockWidget*)> hook);
void notify_dock_shown(QDockWidget* dock);
// Makes the QApplication when the process has none (RLPy imported from a plain
// interpreter); offscreen when there is no display to show it on.
void ensure_application();

// ---- mocap manager and devices --------------------------------------------
enum class MocapState { Idle, Preview, Record };

// "idle", "preview" or "record".
inline const char* mocap_state_name(MocapState state) {
  switch (state) {
    case MocapState::Preview:
      return "preview";
    case MocapState::Record:
      return "record";
    case MocapState::Idle:
      break;
  }
  return "idle";
}

struct BoneSetup {
  std::string name, parent, host_bone;
};

// How the body device was told to read its frames (names of the enumerators).
struct BodyDeviceSettings {
  std::string active_part = "EBodyActivePart_FullBody";
  std::string motion_apply_mode = "EMotionApplyMode_ReferenceToCoordinate";
  std::string reference_avatar;  // name, empty if none was set
  std::string rotation_type = "ERotationType_Euler";
  std::string euler_order = "EEulerOrder_ZXY";
  std::string rotation_unit = "ERotationUnit_Degrees";
  std::string position_unit = "EPositionUnit_Centimeters";
  std::string rotation_space = "ECoordinateSpace_Local";
  std::string position_space = "ECoordinateSpace_Local";
  std::string up_axis = "ECoordinateAxis_Y", front_axis = "ECoordinateAxis_Z";
  std::string coordinate_system = "ECoordinateSystem_LeftHand";
  int offset_index = 0;
  std::vector<double> coordinate_offset = {0, 0, 0};
};

using Clock = std::chrono::steady_clock;

struct BodySample {
  double time_s;               // since the take started
  std::vector<double> values;  // 354: per bone position x,y,z (cm), rotation x,y,z (deg)
};
struct FaceSample {
  double time_s;
  std::vector<double> weights;  // one per avatar expression
};

struct BodyDeviceModel {
  std::string name;
  std::string avatar;  // name of the avatar added, empty if none
  bool enabled = false;
  BodyDeviceSettings settings;
  std::vector<BoneSetup> bones;  // from Initialize
  std::vector<double> t_pose;    // from SetTPoseData
  std::vector<double> latest;    // last ProcessData values, empty before the first
  std::size_t frames_received = 0;
  Clock::time_point last_frame_time{};
};

struct FacialDeviceModel {
  std::string name;
  std::string avatar;
  std::vector<std::string> expression_names;  // of the avatar added
  bool enabled = false, initialized = false, blend = false;
  std::vector<double> latest;
  std::size_t frames_received = 0;
  Clock::time_point last_frame_time{};
};

// A finished recording, handed out when Stop ends a record run.
struct Take {
  std::string avatar;
  std::vector<BoneSetup> bones;
  std::vector<double> t_pose;
  BodyDeviceSettings settings;
  std::vector<BodySample> body;
  std::vector<std::string> expression_names;
  std::vector<FaceSample> face;
};

class MocapManagerModel {
 public:
  static MocapManagerModel& instance();

  MocapState state() const { return state_; }
  // Devices the manager holds now (null when it holds none of that kind; the
  // latest added when it holds several).
  const BodyDeviceModel* body_device() const;
  const FacialDeviceModel* facial_device() const;
  std::size_t device_count() const;
  // The take of the last record run, if one has ended.
  const Take* last_take() const { return last_take_ ? &*last_take_ : nullptr; }

  // Called with the take when Stop ends a record run.
  std::function<void(const Take&)> on_take_finished;
  // Called after every ProcessData of either device (the viewport repaints).
  std::function<void()> on_frame;
  // Called after Start or Stop changed the state (after on_take_finished).
  std::function<void(MocapState)> on_state_changed;

  // The operations the Python surface binds (journaling happens there).
  void remove_all_devices();
  std::size_t add_body_device(const std::string& name);    // returns a device id
  std::size_t add_facial_device(const std::string& name);  // returns a device id
  // A device stays usable after it was removed, but the manager no longer
  // holds it: these answer null, and its frames are not recorded.
  BodyDeviceModel* body(std::size_t id);
  FacialDeviceModel* facial(std::size_t id);
  // The device by id whether held or not (null for an id never handed out).
  std::shared_ptr<BodyDeviceModel> body_by_id(std::size_t id) const;
  std::shared_ptr<FacialDeviceModel> facial_by_id(std::size_t id) const;
  void body_process(std::size_t id, std::vector<double> values);
  void facial_process(std::size_t id, std::vector<double> weights);
  // Idle stops; a new run while one goes ends the old one first.
  void start(MocapState state);
  void stop();
  // Stops, throwing the record run's take away (the user chose to discard it).
  void discard_take();

 private:
  template <class Model>
  struct Slot {
    std::size_t id;
    std::shared_ptr<Model> model;
  };
  double seconds_since_start() const;
  void notify_frame() const;
  void finish_run();
  void begin_take();

  MocapState state_ = MocapState::Idle;
  std::size_t next_id_ = 1;
  std::vector<Slot<BodyDeviceModel>> bodies_;  // held now, in order added
  std::vector<Slot<FacialDeviceModel>> facials_;
  // Every device handed out, held or not; the Python handles own them.
  std::map<std::size_t, std::weak_ptr<BodyDeviceModel>> all_bodies_;
  std::map<std::size_t, std::weak_ptr<FacialDeviceModel>> all_facials_;
  Clock::time_point started_at_{};
  std::optional<Take> take_;  // the record run in progress
  std::optional<Take> last_take_;
};

// ---- the TCP link, as the host's status bar shows it -----------------------
enum class LinkState { Down, Connecting, Up };

inline const char* link_state_name(LinkState state) {
  switch (state) {
    case LinkState::Connecting:
      return "connecting";
    case LinkState::Up:
      return "up";
    case LinkState::Down:
      break;
  }
  return "down";
}

// Counted over the process's life, across links; `state` and `address` are
// those of the last link asked to connect.
struct LinkStats {
  LinkState state = LinkState::Down;
  std::string address;  // "host:port", empty before the first Connect
  std::size_t items_received = 0;
  std::size_t frames_received = 0;  // line ends in the items received
  std::size_t items_dropped = 0;    // oldest items dropped beyond the maximum
};
const LinkStats& link_stats();
LinkStats& mutable_link_stats();

// ---- call journal -----------------------------------------------------------
// Every call into RLPy: "Class.Method" (or "Class" for a constructor) and the
// arguments as passed, enumerators by their names; a frame's numbers packed
// and a buffer to fill by its size, so that no entry keeps the caller's data.
// Bounded: when full, the oldest eighth goes at once, which keeps recording
// cheap. On unless switched off; the host application switches it off.
// Hidden like pybind11's own types, which it holds.
struct __attribute__((visibility("hidden"))) JournalEntry {
  std::string call;
  pybind11::tuple args;
};
inline constexpr std::size_t kJournalCapacity = 200000;
const std::vector<JournalEntry>& journal();
void clear_journal();
void set_journal_enabled(bool enabled);
bool journal_enabled();
void journal_append(const char* call, pybind11::tuple args);

// ---- module ---------------------------------------------------------------
// Binds the whole RLPy surface into `m`; used by the importable module and by
// the stand-in host's embedded module alike.
void bind_rlpy(pybind11::module_& m);

}  // namespace orvinta::standin
