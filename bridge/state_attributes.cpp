/*
 * Serves the bridge state to Python by name. A table built once maps each name to a getter, and
 * the getter reads the bridge only when it is called, so a script sees the values of that moment.
 * A getter whose value is not set yet raises AttributeError; state_attribute lets that through to
 * the caller, while state_attribute_names uses it to leave the name out. Host objects that are
 * none, and widgets that are null, come out as None instead.
 */
#include "state_attributes.h"

#include <pybind11/stl.h>

#include <QDockWidget>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <map>

#include "core/face_parts.h"
#include "core/face_weight_tables.h"
#include "core/skeleton_tables.h"
#include "core/take_tally.h"
#include "host/host_mocap.h"
#include "state/bridge_state.h"

namespace orvinta {
namespace {

namespace py = pybind11;
using Getter = std::function<py::object()>;

py::object or_none(const host::HostObject& object) {
  return object.is_none() ? py::none() : object.object();
}

// The number is a bare address and keeps nothing alive: it is good only as long as the widget
// exists.
py::object address_or_none(const QObject* widget) {
  if (!widget) return py::none();
  return py::int_(reinterpret_cast<std::uintptr_t>(widget));
}

// The scalar comes first in each tuple, so a rotation by nothing reads as (1, 0, 0, 0). The list
// is new on every read, and changing it in Python leaves the bridge as it was.
py::object quaternion_tuples() {
  py::list list;
  for (const auto& q : state::bridge().body.quaternions)
    list.append(py::make_tuple(q.scalar(), q.x(), q.y(), q.z()));
  return list;
}

py::object panel_objects() {
  py::dict ui;
  const auto* panel = state::bridge().panel.get();
  // Without a panel the dict is empty, so its keys are missing rather than None.
  if (!panel) return ui;
  ui["window"] = or_none(panel->window());
  ui["widget"] = address_or_none(panel->root());
  ui["dialog"] = address_or_none(panel->dock());
  return ui;
}

py::object link_stats() {
  const auto& link = state::bridge().link;
  // The clock is read on each call, as the figures are taken relative to now.
  const auto stats = link.health().stats(core::link_clock());
  const auto name = core::link_state_name(link.state());
  py::dict d;
  d["state"] = py::str(name.data(), name.size());
  d["body_frames"] = stats.body_frames;
  d["face_frames"] = stats.face_frames;
  d["dropped_lines"] = stats.dropped_lines;
  d["last_drop"] = stats.last_drop;
  d["host_refused_frames"] = stats.host_refused_frames;
  d["last_host_refusal"] = stats.last_host_refusal;
  d["body_fps"] = stats.body_fps;
  d["face_fps"] = stats.face_fps;
  // None stands for no value here; a 0 would read as a frame that arrived just now.
  d["seconds_since_frame"] =
      stats.seconds_since_frame ? py::cast(*stats.seconds_since_frame) : py::none();
  d["ended_by"] = link.ended_by();
  d["reconnect_attempt"] = link.attempt();
  return d;
}

// The report of the last take that ended, or None before one did.
py::object last_take() {
  const auto& report = state::bridge().last_take;
  if (!report) return py::none();
  py::dict reasons;
  for (const auto& [reason, lines] : report->drop_reasons) reasons[py::str(reason)] = lines;
  const auto ended_by = core::take_end_name(report->ended_by);
  py::dict d;
  d["seconds"] = report->seconds;
  d["body_frames"] = report->body_frames;
  d["face_frames"] = report->face_frames;
  d["refused_frames"] = report->refused_frames;
  d["dropped_lines"] = report->dropped_lines;
  d["drop_reasons"] = reasons;
  d["longest_gap"] = report->longest_gap;
  d["link_losses"] = report->link_losses;
  d["ended_by"] = py::str(ended_by.data(), ended_by.size());
  d["text"] = core::take_report_text(*report);
  return d;
}

template <class T>
Getter value(T state::BridgeState::*member) {
  // Captures which member to read, not its value. A standard container is converted to a new
  // Python list on each read, so edits to that list do not reach the bridge.
  return [member] { return py::cast(state::bridge().*member); };
}

Getter host_object(auto state::BridgeState::*member) {
  return [member] { return or_none(state::bridge().*member); };
}

template <class T>
Getter optional_value(std::optional<T> state::BridgeState::*member, const char* name) {
  // The member pointer cannot tell its own name, so the name is passed along for the error text.
  // It is kept as a bare pointer and must live as long as the getter; the string literals given
  // below do.
  return [member, name]() -> py::object {
    const auto& stored = state::bridge().*member;
    if (!stored)
      throw py::attribute_error(std::string("module 'OrvintaMoCap' has no attribute '") + name +
                                "'");
    return py::cast(*stored);
  };
}

// Keeps a reference to `data`, so it may only be given tables that live as long as the program; a
// local one would dangle once the getter runs. Each read copies the elements into a vector, which
// Python receives as a list of its own.
Getter table(auto const& data) {
  return [&data] {
    return py::cast(
        std::vector<typename std::decay_t<decltype(data)>::value_type>(data.begin(), data.end()));
  };
}

Getter strength(std::size_t part) {
  return [part] { return py::cast(state::bridge().strengths[part]); };
}

// Built on the first call and kept from then on. Later state changes still show, because the
// entries are functions and not values.
const std::map<std::string, Getter>& getters() {
  static const std::map<std::string, Getter> all = [] {
    std::map<std::string, Getter> g{
        {"mocap_avatar", host_object(&state::BridgeState::mocap_avatar)},
        {"tcp_client", host_object(&state::BridgeState::tcp_client)},
        {"network_callback", host_object(&state::BridgeState::network_callback)},
        {"mocap_manager", host_object(&state::BridgeState::mocap_manager)},
        {"body_device", host_object(&state::BridgeState::body_device)},
        {"facial_device", host_object(&state::BridgeState::facial_device)},
        {"do_mocap", value(&state::BridgeState::do_mocap)},
        {"do_facecap", value(&state::BridgeState::do_facecap)},
        {"exp_count", value(&state::BridgeState::exp_count)},
        {"sensitivity", value(&state::BridgeState::sensitivity)},
        {"hip_x", [] { return py::cast(state::bridge().body.hip_x); }},
        {"hip_y", [] { return py::cast(state::bridge().body.hip_y); }},
        {"hip_z", [] { return py::cast(state::bridge().body.hip_z); }},
        {"quaternions", quaternion_tuples},
        {"exps", value(&state::BridgeState::face_weights)},
        {"part_index", value(&state::BridgeState::part_index)},
        {"ui", panel_objects},
        {"connected", value(&state::BridgeState::connected)},
        {"link_stats", link_stats},
        {"last_take", last_take},
        {"avatar_index", optional_value(&state::BridgeState::avatar_index, "avatar_index")},
        {"face_type", optional_value(&state::BridgeState::face_type, "face_type")},
        {"exp_array", optional_value(&state::BridgeState::device_weights, "exp_array")},
        {"data",
         []() -> py::object {
           // An empty buffer counts as not set and raises, unlike the host objects above, which
           // read as None.
           if (state::bridge().data.is_none())
             throw py::attribute_error("module 'OrvintaMoCap' has no attribute 'data'");
           return state::bridge().data.object();
         }},
        {"t_pose_data", table(core::t_pose_data)},
        // "stardard": the interface's name, as scripts spell it.
        {"ic7_stardard_mapping", table(core::ic7_standard_mapping)},
        {"cc4_standard_mapping", table(core::cc4_standard_mapping)},
        {"cc4_extended_mapping", table(core::cc4_extended_mapping)},
        {"cc5_metahuman_mapping", table(core::cc5_metahuman_mapping)},
        {"supported_type",
         [] {
           py::list names;
           for (const auto& profile : core::profiles)
             names.append(py::str(profile.name.data(), profile.name.size()));
           return py::object(std::move(names));
         }},
        {"bone_list",
         [] {
           py::list bones;
           for (const auto& bone : core::bone_records) bones.append(host::bone_record_list(bone));
           return py::object(std::move(bones));
         }},
    };
    // Each face part adds two names, one for its strength and one for its weight ids, so a new row
    // in the parts table is served without a change here. emplace does not overwrite: a name that
    // is already in the map keeps its earlier getter.
    for (std::size_t part = 0; part < core::kFacePartCount; ++part) {
      const auto& row = core::face_parts[part];
      g.emplace(std::string(row.strength_name), strength(part));
      g.emplace(std::string(row.weight_ids_name), table(row.weight_ids));
    }
    // `bone` refers to the element of the table itself, so the reference captured by the getter
    // stays good after the loop has ended.
    for (const auto& bone : core::bone_records)
      g.emplace(std::string(bone.name),
                [&bone] { return py::object(host::bone_record_list(bone)); });
    return g;
  }();
  return all;
}

}  // namespace

py::object state_attribute(const std::string& name) {
  const auto& all = getters();
  const auto found = all.find(name);
  // Only an exact match of the name counts, upper and lower case included. A name that is known
  // but not set passes this check and raises from its getter instead, with the same wording.
  if (found == all.end())
    throw py::attribute_error("module 'OrvintaMoCap' has no attribute '" + name + "'");
  return found->second();
}

std::vector<std::string> state_attribute_names() {
  std::vector<std::string> names;
  for (const auto& [name, getter] : getters()) {
    // Whether a name is set shows only by running its getter, so every value is built and thrown
    // away here, tables included. For example, "exp_array" is left out while device_weights is
    // empty. Errors other than AttributeError are not caught and end the listing. The names come
    // out sorted, as the map keeps them.
    try {
      getter();
      names.push_back(name);
    } catch (const py::attribute_error&) {
      // not set yet
    }
  }
  return names;
}

}  // namespace orvinta
