// A foot or a hand that lies under the floor once the body is lowered onto a
// kneeling knee (the two skeletons' legs and arms divide their length
// otherwise) is lifted onto it by bending its knee or elbow: the hip or
// shoulder stays, the foot or hand keeps its turn in the world and rises
// straight up.
#pragma once

#include <QVector3D>
#include <array>
#include <vector>

#include "core/skeleton_tables.h"
#include "simulator/floor_contacts.h"
#include "simulator/line_format.h"

namespace orvinta::sim {

// `groups`: as contact_groups gives them; `offsets`: each bone's T-pose
// offset in its parent; `planted`: for each group, its height in the file
// where the file rests it on the floor, or a negative number. A planted foot
// or hand more than kPlantedBand off that height is brought within it (up or
// down, as far as its limb reaches); any other one under the floor is lifted.
constexpr float kPlantedBand = 1.5f;  // cm
void lift_sunk_limbs(BodyValues& body, const std::vector<ContactGroup>& groups,
                     const std::array<QVector3D, core::kBoneCount>& offsets,
                     const std::vector<float>& planted);

}  // namespace orvinta::sim
