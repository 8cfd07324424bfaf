/*
 * Turns the device settings' names for Euler order, units and spaces into a FrameConvention, and
 * builds rotations from it. Names are matched by their endings alone, so whatever stands before
 * the last part is ignored. A name that matches nothing leaves a usable default.
 */
#include "frame_convention.h"

#include <QVector3D>
#include <string>

namespace orvinta::standin::logic {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

struct UnitName {
  const char* suffix;
  double factor;
};
constexpr UnitName kRotationUnits[] = {{"_Degrees", 1.0}, {"_Radians", kDegreesPerRadian}};
constexpr UnitName kPositionUnits[] = {
    {"_Centimeters", 1.0}, {"_Meters", 100.0}, {"_Millimeters", 0.1}, {"_Inches", 2.54}};

template <std::size_t N>
double unit_factor(const UnitName (&units)[N], const std::string& name) {
  for (const auto& unit : units)
    if (name.ends_with(unit.suffix)) return unit.factor;
  return 1.0;
}

// Takes an order from the three letters after the last underscore: a name ending in "_ZXY" gives
// {2, 0, 1}. On failure `order` stays untouched, which is how the default survives.
bool parse_order(const std::string& name, std::array<int, 3>& order) {
  const auto at = name.rfind('_');
  if (at == std::string::npos || name.size() != at + 4) return false;
  std::array<int, 3> parsed{};
  int seen = 0;
  for (int i = 0; i < 3; ++i) {
    const char c = name[at + 1 + i];
    if (c < 'X' || c > 'Z') return false;
    parsed[i] = c - 'X';
    seen |= 1 << parsed[i];
  }
  // One bit per axis: 7 means X, Y and Z each came once, so "_XXY" (bits 3) is refused.
  if (seen != 7) return false;
  order = parsed;
  return true;
}

const QVector3D kAxes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

}  // namespace

FrameConvention frame_convention(const BodyDeviceSettings& settings) {
  FrameConvention convention;
  parse_order(settings.euler_order, convention.euler_order);
  convention.degrees_per_unit = unit_factor(kRotationUnits, settings.rotation_unit);
  convention.cm_per_unit = unit_factor(kPositionUnits, settings.position_unit);
  convention.world_positions = settings.position_space.ends_with("_World");
  convention.world_rotations = settings.rotation_space.ends_with("_World");
  return convention;
}

QQuaternion local_rotation(const FrameConvention& convention, const std::array<double, 3>& angles) {
  QQuaternion q;
  for (int axis : convention.euler_order) {
    const float degrees = static_cast<float>(angles[axis] * convention.degrees_per_unit);
    // Multiplying on the left applies the new turn after the earlier ones, about the fixed parent
    // axes; for ZXY the product is Y * X * Z.
    q = QQuaternion::fromAxisAndAngle(kAxes[axis], degrees) * q;
  }
  return q;
}

}  // namespace orvinta::standin::logic
