// The host's enumerators as C++ enums with their Python names: one table per
// enum drives both the binding and the names the journal and settings record.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <utility>

namespace orvinta::standin {

// In these enums the values count up from 0 in the order written, so EMenu::Plugins is 0 and
// EMenu::Help is 6. Reordering changes the integers Python sees. A new enumerator also needs an
// entry in its table below.
enum class EMenu { Plugins, File, Edit, Create, Animation, Script, Help };
enum class EMocapState { Idle, Preview, Record };
enum class EBodyActivePart { FullBody, UpperBody, Head };
enum class EMotionApplyMode { ReferenceToCoordinate, ReferenceToAvatar };
enum class ECoordinateAxis { X, Y, Z, NegativeX, NegativeY, NegativeZ };
enum class ECoordinateSystem { LeftHand, RightHand };
enum class ERotationType { Euler, Quaternion };
enum class ERotationUnit { Degrees, Radians };
enum class EEulerOrder { XYZ, XZY, YXZ, YZX, ZXY, ZYX };
enum class ECoordinateSpace { Local, World };
enum class EPositionUnit { Centimeters, Meters };

// Declared without a body on purpose: using enum_name or bind_enum with an enum that has no table
// fails at compile time.
template <class E>
struct EnumTable;

// Writes the specialisation for one enum. The entries come in as variadic arguments because the
// preprocessor splits braced pairs at their commas; __VA_ARGS__ puts them back together.
// std::to_array works out the length, so adding an entry needs no count.
#define ORVINTA_ENUM_TABLE(E, py_name, ...)                                                  \
  template <>                                                                                \
  struct EnumTable<E> {                                                                      \
    static constexpr const char* type_name = py_name;                                        \
    static constexpr auto entries = std::to_array<std::pair<const char*, E>>({__VA_ARGS__}); \
  }

// Entry names carry the enum's name as a prefix because bind_enum also exports them into the
// enclosing module, where a bare "File" or "Help" would be ambiguous.
ORVINTA_ENUM_TABLE(EMenu, "EMenu", {"EMenu_Plugins", EMenu::Plugins}, {"EMenu_File", EMenu::File},
                   {"EMenu_Edit", EMenu::Edit}, {"EMenu_Create", EMenu::Create},
                   {"EMenu_Animation", EMenu::Animation}, {"EMenu_Script", EMenu::Script},
                   {"EMenu_Help", EMenu::Help});
ORVINTA_ENUM_TABLE(EMocapState, "EMocapState", {"EMocapState_Idle", EMocapState::Idle},
                   {"EMocapState_Preview", EMocapState::Preview},
                   {"EMocapState_Record", EMocapState::Record});
// These strings are compared elsewhere: kPartRoots in body_part.cpp spells out the UpperBody and
// Head names, and a name it does not know counts as the whole body. Renaming an entry here means
// changing it there too.
ORVINTA_ENUM_TABLE(EBodyActivePart, "EBodyActivePart",
                   {"EBodyActivePart_FullBody", EBodyActivePart::FullBody},
                   {"EBodyActivePart_UpperBody", EBodyActivePart::UpperBody},
                   {"EBodyActivePart_Head", EBodyActivePart::Head});
ORVINTA_ENUM_TABLE(EMotionApplyMode, "EMotionApplyMode",
                   {"EMotionApplyMode_ReferenceToCoordinate",
                    EMotionApplyMode::ReferenceToCoordinate},
                   {"EMotionApplyMode_ReferenceToAvatar", EMotionApplyMode::ReferenceToAvatar});
// BodyDeviceSettings repeats some of these names as its default strings, for instance Y for the up
// axis and Z for the front axis, so the spellings must stay the same in both places.
ORVINTA_ENUM_TABLE(ECoordinateAxis, "ECoordinateAxis", {"ECoordinateAxis_X", ECoordinateAxis::X},
                   {"ECoordinateAxis_Y", ECoordinateAxis::Y},
                   {"ECoordinateAxis_Z", ECoordinateAxis::Z},
                   {"ECoordinateAxis_NegativeX", ECoordinateAxis::NegativeX},
                   {"ECoordinateAxis_NegativeY", ECoordinateAxis::NegativeY},
                   {"ECoordinateAxis_NegativeZ", ECoordinateAxis::NegativeZ});
ORVINTA_ENUM_TABLE(ECoordinateSystem, "ECoordinateSystem",
                   {"ECoordinateSystem_LeftHand", ECoordinateSystem::LeftHand},
                   {"ECoordinateSystem_RightHand", ECoordinateSystem::RightHand});
ORVINTA_ENUM_TABLE(ERotationType, "ERotationType", {"ERotationType_Euler", ERotationType::Euler},
                   {"ERotationType_Quaternion", ERotationType::Quaternion});
ORVINTA_ENUM_TABLE(ERotationUnit, "ERotationUnit",
                   {"ERotationUnit_Degrees", ERotationUnit::Degrees},
                   {"ERotationUnit_Radians", ERotationUnit::Radians});
// The default in BodyDeviceSettings is the string "EEulerOrder_ZXY", which the compiler does not
// check against this table.
ORVINTA_ENUM_TABLE(EEulerOrder, "EEulerOrder", {"EEulerOrder_XYZ", EEulerOrder::XYZ},
                   {"EEulerOrder_XZY", EEulerOrder::XZY}, {"EEulerOrder_YXZ", EEulerOrder::YXZ},
                   {"EEulerOrder_YZX", EEulerOrder::YZX}, {"EEulerOrder_ZXY", EEulerOrder::ZXY},
                   {"EEulerOrder_ZYX", EEulerOrder::ZYX});
ORVINTA_ENUM_TABLE(ECoordinateSpace, "ECoordinateSpace",
                   {"ECoordinateSpace_Local", ECoordinateSpace::Local},
                   {"ECoordinateSpace_World", ECoordinateSpace::World});
ORVINTA_ENUM_TABLE(EPositionUnit, "EPositionUnit",
                   {"EPositionUnit_Centimeters", EPositionUnit::Centimeters},
                   {"EPositionUnit_Meters", EPositionUnit::Meters});

#undef ORVINTA_ENUM_TABLE

// Searches the table in order; with so few entries nothing faster is needed. The result points to
// a string literal, so it stays valid and must not be freed.
template <class E>
const char* enum_name(E value) {
  for (const auto& [name, v] : EnumTable<E>::entries)
    if (v == value) return name;
  // Python can build an enum value from any integer that fits, such as EMenu(99). It gets this
  // placeholder, so that journaling the call still yields an entry.
  return "?";
}

// Registers the enum under its table's names. This must have happened before Python calls a
// function that takes the enum, such as RUi.AddMenu, or pybind11 cannot convert the argument.
template <class E>
void bind_enum(pybind11::module_& m) {
  pybind11::enum_<E> e(m, EnumTable<E>::type_name);
  for (const auto& [name, v] : EnumTable<E>::entries) e.value(name, v);
  // Makes each entry reachable on the module itself, as EMenu_File besides EMenu.EMenu_File.
  e.export_values();
}

}  // namespace orvinta::standin
