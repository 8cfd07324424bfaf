// The sensitivity slider's tooltip: how long the smoothing takes to follow
// at the body and face rates arriving now, kept fresh by a timer of its own.
#pragma once

#include <QAbstractSlider>

namespace orvinta::panel {

// Writes the tooltip now, whenever the value changes, and twice a second for
// as long as the slider lives.
void start_slider_tooltip(QAbstractSlider& slider);

}  // namespace orvinta::panel
