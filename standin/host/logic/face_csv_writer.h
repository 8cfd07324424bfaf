// Writes a recorded face take as CSV: a time column, then one column per
// avatar expression, one row per face sample.
#pragma once

#include <ostream>
#include <string>

#include "device_models.h"

namespace orvinta::standin::logic {

// A sample with fewer weights than names leaves the missing cells empty; extra
// weights are dropped.
void write_face_csv(std::ostream& out, const Take& take);

// One CSV field, quoted when it holds a comma, a quote or a line break.
std::string csv_field(const std::string& text);

}  // namespace orvinta::standin::logic
