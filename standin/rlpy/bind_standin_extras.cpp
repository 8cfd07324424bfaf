// RLPy.standin: what only the stand-in offers, for tests and for plain Python
// users who run the plug-in without the host window.
#include <pybind11/stl.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "binding_support.h"
#include "tcp_client.h"

namespace orvinta::standin {

namespace {

// Builds a new list at each call, so a script can keep one and compare it with a later one, even
// after clear_journal.
py::list journal_list() {
  py::list out;
  for (const JournalEntry& e : journal()) out.append(py::make_tuple(e.call, e.args));
  return out;
}

// Blocks the caller while Qt delivers timers and socket notifications. A negative time counts as
// 0, which still runs the loop until the timer fires.
void process_events(int milliseconds) {
  // Qt needs an application object before an event loop can run, and a plain Python script may not
  // have made one.
  ensure_application();
  QEventLoop loop;
  QTimer::singleShot(std::max(milliseconds, 0), &loop, &QEventLoop::quit);
  // Declared after the loop, so it is destroyed first: the GIL is held again before the loop and
  // the function's other locals go away.
  py::gil_scoped_release release;  // the slots take it back
  loop.exec();
}

// Used for both a device's present settings and those stored with a take, so the two dicts have
// the same keys and can be compared directly.
py::dict settings_dict(const BodyDeviceSettings& s) {
  py::dict d;
  d["active_part"] = s.active_part;
  d["motion_apply_mode"] = s.motion_apply_mode;
  d["reference_avatar"] = s.reference_avatar;
  d["rotation_type"] = s.rotation_type;
  d["euler_order"] = s.euler_order;
  d["rotation_unit"] = s.rotation_unit;
  d["position_unit"] = s.position_unit;
  d["rotation_space"] = s.rotation_space;
  d["position_space"] = s.position_space;
  d["up_axis"] = s.up_axis;
  d["front_axis"] = s.front_axis;
  d["coordinate_system"] = s.coordinate_system;
  d["offset_index"] = s.offset_index;
  d["coordinate_offset"] = s.coordinate_offset;
  return d;
}

// A snapshot: later frames do not change a dict already returned. Bones are given as a count only.
// Without a body device the answer is None, not an empty dict.
py::object body_device_dict() {
  const BodyDeviceModel* b = MocapManagerModel::instance().body_device();
  if (!b) return py::none();
  py::dict d;
  d["name"] = b->name;
  d["avatar"] = b->avatar;
  d["enabled"] = b->enabled;
  d["settings"] = settings_dict(b->settings);
  d["bone_count"] = b->bones.size();
  d["t_pose"] = b->t_pose;
  d["frames_received"] = b->frames_received;
  return d;
}

py::object facial_device_dict() {
  const FacialDeviceModel* f = MocapManagerModel::instance().facial_device();
  if (!f) return py::none();
  py::dict d;
  d["name"] = f->name;
  d["avatar"] = f->avatar;
  d["expression_count"] = f->expression_names.size();
  d["enabled"] = f->enabled;
  d["initialized"] = f->initialized;
  d["blend"] = f->blend;
  d["frames_received"] = f->frames_received;
  return d;
}

// The member pointer picks the field that holds the numbers, `values` for the body and `weights`
// for the face, so both give a list of (time, numbers) tuples.
template <class Sample, class Member>
py::list samples(const std::vector<Sample>& in, Member values) {
  py::list out;
  for (const Sample& s : in) out.append(py::make_tuple(s.time_s, py::cast(s.*values)));
  return out;
}

py::object last_take_dict() {
  const Take* t = MocapManagerModel::instance().last_take();
  if (!t) return py::none();
  py::dict d;
  d["avatar"] = t->avatar;
  d["bone_count"] = t->bones.size();
  // The settings stored in the take, not those the device has now.
  d["settings"] = settings_dict(t->settings);
  d["body"] = samples(t->body, &BodySample::values);
  d["expression_names"] = t->expression_names;
  d["face"] = samples(t->face, &FaceSample::weights);
  return d;
}

// Without a device the count is 0, so a script can poll it before the plug-in has added one.
template <class Device>
std::size_t frames_of(const Device* d) {
  return d ? d->frames_received : 0;
}

// Returns a copy, and an empty list when there is no device.
template <class Device>
std::vector<double> latest_of(const Device* d) {
  return d ? d->latest : std::vector<double>();
}

py::dict link_dict() {
  const HostLinkStats& l = host_link_stats();
  py::dict d;
  d["state"] = link_state_name(l.state);
  d["address"] = l.address;
  d["items_received"] = l.items_received;
  d["frames_received"] = l.frames_received;
  d["body_lines"] = l.body_lines;
  d["face_lines"] = l.face_lines;
  d["items_dropped"] = l.items_dropped;
  d["bytes_dropped"] = l.bytes_dropped;
  d["ended_by"] = l.ended_by;
  return d;
}

void load_scene(const std::string& path) {
  // The file is loaded first: if that throws, set_scene is not reached and the present scene
  // stays. load_scene_text works in the same order.
  set_scene(load_scene_file(path));
}
void load_scene_text(const std::string& text) {
  set_scene(parse_scene_json(text));
}

}  // namespace

void bind_standin_extras(py::module_& m) {
  py::module_ s = m.def_submodule("standin", "Stand-in host controls (not part of the host API)");
  // The lambdas below capture this by reference, which binds them to the manager itself and not to
  // this local name, so they stay valid after the function returns as long as the manager lives.
  const MocapManagerModel& mm = MocapManagerModel::instance();
  s.def("journal", &journal_list, "Every call into RLPy as (call, args) tuples, oldest first");
  s.def("clear_journal", &clear_journal);
  s.def("set_journal_enabled", &set_journal_enabled, py::arg("enabled"));
  s.def("load_scene", &load_scene, py::arg("path"), "Replaces the scene by a JSON scene file");
  s.def("load_scene_text", &load_scene_text, py::arg("json"));
  s.def("use_default_scene", [] { set_scene(default_scene()); });
  // Seconds become whole milliseconds, cut off and not rounded: 2.5 gives 2500, and 0.0005 gives
  // 0.
  s.def(
      "set_connect_timeout",
      [](double seconds) { TcpClient::set_connect_timeout_ms(static_cast<int>(seconds * 1000)); },
      py::arg("seconds"), "How long a connect attempt waits for an answer (default 10 s)");
  s.def(
      "remove_avatar",
      [](const std::string& name) {
        // An unknown name raises KeyError, so that a misspelt avatar in a test does not pass for a
        // removed one.
        if (!remove_avatar(name)) throw py::key_error("no avatar named " + name);
      },
      py::arg("name"), "Deletes the avatar from the scene; devices that drive it refuse frames");
  s.def("refuse", &refuse_call, py::arg("call"),
        py::arg("message") = "the stand-in host refused the call", py::arg("times") = 1,
        "The next `times` calls of `call` (\"Class.Method\") raise RuntimeError(message); "
        "-1: every one, 0: none again");
  s.def("clear_refusals", &clear_refusals, "No call is refused any more");
  s.def("process_events", &process_events, py::arg("milliseconds"),
        "Runs the Qt event loop for that long (TCP notifications arrive in it)");
  s.def("mocap_state", [&mm] { return mocap_state_name(mm.state()); });
  s.def("device_count", [&mm] { return mm.device_count(); });
  s.def("body_device", &body_device_dict, "The body device the manager holds, or None");
  s.def("facial_device", &facial_device_dict, "The face device the manager holds, or None");
  // The device is looked up at each call, here and in the next three, so no pointer to a device
  // removed in the meantime is kept.
  s.def("body_frames_received", [&mm] { return frames_of(mm.body_device()); });
  s.def("face_frames_received", [&mm] { return frames_of(mm.facial_device()); });
  s.def("last_body_values", [&mm] { return latest_of(mm.body_device()); });
  s.def("last_face_weights", [&mm] { return latest_of(mm.facial_device()); });
  s.def("last_take", &last_take_dict, "The take of the last record run, or None");
  s.def("link", &link_dict, "The TCP link's state, address and counts of items and frames");
  // Adds the functions that play the window's user to this same submodule.
  bind_window_user(s);
}

}  // namespace orvinta::standin
