// Connects the panel's controls to their handlers.
#pragma once

namespace orvinta::panel {

// In order: slider, face capture switch, connect button, start button, avatar
// box, body part box, the five face part boxes. A missing widget is an error
// naming it; the connections made before it stay.
void wire_panel_signals();

}  // namespace orvinta::panel
