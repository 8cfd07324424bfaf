// The bridge's typed view of the host's scripting API.
//
// Every call into the Python module RLPy goes through this header; the rest of
// the bridge sees C++ types only. Host objects are held by reference and never
// looked into: the same calls work against the real host and the stand-in.
//
// The view is cut by host area, a header and a file each: host_scene (avatars
// and faces), host_mocap (the mocap manager and devices), host_tcp (the TCP
// client), host_ui (main window, menu, dock windows), over host_object.h and
// the shared CPython helpers and float cache of python_calls.cpp.
#pragma once

#include "host/host_mocap.h"
#include "host/host_object.h"
#include "host/host_scene.h"
#include "host/host_tcp.h"
#include "host/host_ui.h"

namespace orvinta::host {

// Raises the host runtime's ImportError when RLPy is missing.
void import_host_module();

}  // namespace orvinta::host
