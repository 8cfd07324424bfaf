// Object names of the menu and the action the plug-in adds to the host's
// plug-in menu: the host finds them by these, and so do scripts and tests.
#pragma once

namespace orvinta::state::menu_name {

inline constexpr const char* plugin_menu = "orvinta_menu";
inline constexpr const char* open_panel = "body_mocap_action";

// Every action the plug-in adds.
inline constexpr const char* actions[] = {open_panel};

}  // namespace orvinta::state::menu_name
