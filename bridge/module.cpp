// The bridge module OrvintaMoCap: the one place that creates the state and
// binds the bridge's operations for the host's runtime.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <limits>

#include "capture/avatar_selection.h"
#include "capture/capture_control.h"
#include "capture/prepare_avatar.h"
#include "host/plugin_info.h"
#include "host/python_errors.h"
#include "panel/dock_panel.h"
#include "panel/handlers.h"
#include "panel/menu.h"
#include "state/bridge_state.h"
#include "state/panel_view.h"
#include "state_attributes.h"
#include "stream/data_received.h"
#include "stream/link.h"

namespace py = pybind11;

namespace {

// A frame's "values" given from Python, read the way the decoder reads JSON.
orvinta::core::FrameValues frame_values(const py::handle& values) {
  orvinta::core::FrameValues result;
  result.present = true;
  // Subclasses of list and tuple count too. Anything else returns with is_array false and no
  // numbers, leaving the judgement to whoever applies the frame.
  result.is_array = py::isinstance<py::list>(values) || py::isinstance<py::tuple>(values);
  if (!result.is_array) return result;
  for (auto element : values) {
    // Python's bool is a subclass of int, so it has to be ruled out first. From [1, True, "x",
    // 2.5], 1 and 2.5 go through frame_number, while True and "x" become kNotANumber.
    const bool is_number =
        !py::isinstance<py::bool_>(element) &&
        (py::isinstance<py::int_>(element) || py::isinstance<py::float_>(element));
    // One entry is pushed per element, numeric or not, so later values keep their positions.
    result.numbers.push_back(
        is_number ? orvinta::core::frame_number(
                        py::float_(py::reinterpret_borrow<py::object>(element)).cast<double>())
                  : orvinta::core::kNotANumber);
  }
  return result;
}

void bind_operations(py::module_& m) {
  using namespace orvinta;
  // Importing only binds these names; none of the operations runs until the host's Python calls
  // it.
  m.def("initialize", panel::initialize, "Adds the plug-in's entry to the host's plug-in menu.");
  m.def("show_dialog", panel::show_dialog, "Builds the panel anew, then selects the avatar.");
  m.def("create_dialog", panel::create_dialog, "Builds the dock panel anew from its layout file.");
  m.def("show_log", state::show_log, "Appends one entry to the panel's log view.",
        py::arg("message"));
  m.def("update_dialog", capture::update_dialog,
        "Selects the scene's chosen avatar and prepares it for capture.");
  m.def("prepare_avatar", capture::prepare_avatar,
        "Hands the selected avatar to the body and face devices.");
  m.def("trigger_mocap", capture::toggle_capture,
        "Starts a preview or record capture, or stops the running one.");
  // The lambda gives Python a form without arguments that returns None.
  m.def(
      "stop_mocap", [] { capture::stop_mocap(); },
      "Ends the capture and unlocks the set-up controls.");
  m.def("do_connect", stream::toggle_link,
        "Drops a live link, or connects to the server field's host:port.");
  m.def("on_part_change", panel::on_part_change, "Stores the body part chosen and selects again.",
        py::arg("index"));
  m.def("on_avatar_change", panel::on_avatar_change, "Stores the avatar chosen and selects again.",
        py::arg("index"));
  m.def("on_facecap_change", panel::on_facecap_change,
        "Switches face capture on or off and prepares the avatar again.", py::arg("value"));
  m.def("on_value_change", panel::on_value_change,
        "Sets the smoothing factor from the slider's value (tenths).", py::arg("value"));
  m.def("on_faceparts_change", panel::on_faceparts_change,
        "Switches one face part's strength on or off.", py::arg("id"), py::arg("state"));
  // Taking a bare handle lets any Python object in, so a wrong type is judged by frame_values and
  // not turned away by pybind11's argument matching.
  m.def(
      "apply_face_frame", [](py::handle values) { stream::apply_face_frame(frame_values(values)); },
      "Hands one face frame's 52 weights to the face device.");
  m.def(
      "apply_body_frame",
      [](py::handle values) {
        auto frame = frame_values(values);
        stream::apply_body_frame(frame);
      },
      "Hands one body frame's 354 numbers to the body device.");
}

// The order matters: the state is loaded before the callback class and the operations that work
// with it are published, so a failed load stops the import before either exists.
void define_module(py::module_& m) {
  using namespace orvinta;
  m.attr("rl_plugin_info") = plugin_info();

  state::load_bridge_state();  // a missing RLPy fails the import here, with no state

  // Local to this module, so other pybind11 modules in the host keep their own translation.
  // InvalidValue arrives in Python as ValueError and OutOfRange as IndexError.
  py::register_local_exception_translator(host::translate_bridge_errors);
  m.attr("NetworkEventCallback") =
      stream::define_network_callback_class(capture::link_follower(), capture::on_data_received)
          .object();

  bind_operations(m);
  m.attr("__version__") = ORVINTA_VERSION;

  // The state and the tables, read by name like module attributes.
  m.def("__getattr__", [](const std::string& name) { return state_attribute(name); });
  m.def("__dir__", [m]() {
    // Reads the module's dictionary at the time of the call, so names added after loading are
    // listed too.
    auto names = py::list(m.attr("__dict__").attr("keys")());
    // These names are not in the dictionary, since __getattr__ answers for them. Python asks it
    // only when the normal lookup fails, so a bound name wins over a state name.
    for (const auto& name : state_attribute_names()) names.append(name);
    return names;
  });
}

}  // namespace

// Written out rather than PYBIND11_MODULE: an error while loading (a missing
// RLPy above all) must reach the importer unchanged, not wrapped in another
// ImportError.
static py::module_::module_def orvinta_module_def;

// The interpreter finds this function by its name: the part after PyInit_ must match the module's
// name.
extern "C" PYBIND11_EXPORT PyObject* PyInit_OrvintaMoCap() {
  // Returns early with an ImportError if the running Python's version does not fit the one
  // compiled for, before any module object is made.
  PYBIND11_CHECK_PYTHON_VERSION
  PYBIND11_ENSURE_INTERNALS_READY
  auto m = py::module_::create_extension_module("OrvintaMoCap", nullptr, &orvinta_module_def);
  // No C++ exception may pass through this C function into the interpreter.
  try {
    define_module(m);
    return m.ptr();  // create_extension_module kept the reference to hand out
  } catch (...) {
    // A pending Python error keeps its type; a C++ exception without a Python kind of its own
    // becomes an ImportError with its text.
    orvinta::host::set_python_error(PyExc_ImportError);
  }
  // Null tells the importer that an error is set.
  return nullptr;
}
