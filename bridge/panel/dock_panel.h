// The dock panel, built anew from the layout file on every choice of the menu entry.
#pragma once

namespace orvinta::panel {

// Closes the previous dock window, builds the new one from OrvintaMoCap.ui,
// fills the avatar box, wires the controls and shows it.
void create_dialog();

}  // namespace orvinta::panel
