// How quickly the smoothing lets the avatar follow a sudden movement at each
// slider value, measured by running a step through the plug-in's own body and
// face steps, for the protocol document and the slider's tooltip.
#pragma once

#include <string>
#include <vector>

namespace orvinta::docs {

// The frame rates the document's table gives the seconds at.
inline constexpr int kTableRates[] = {30, 60, 120};

struct SettleTime {
  int slider = 0;  // the panel's slider value; the smoothing factor is a tenth of it
  int frames = 0;  // frames until the hips, a bone's angle and a face weight all followed
};

// Slider values 1 to 10.
std::vector<SettleTime> measured_settle_times();

// The document's table of the measurements.
std::string settle_table_markdown();
// The slider's tooltip in the layout file: the plug-in's own, at the
// layout's value with nothing arriving.
std::string slider_tooltip();

}  // namespace orvinta::docs
