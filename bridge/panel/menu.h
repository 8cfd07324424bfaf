// The plug-in's entry in the host's menu.
#pragma once

namespace orvinta::panel {

// Adds the action "Orvinta MoCap" to the maker's menu, made once.
void initialize();

// Runs when the action is chosen: builds the panel anew, then selects the avatar.
void show_dialog();

}  // namespace orvinta::panel
