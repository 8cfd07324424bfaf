// A foot that stands still in the file stands still in the stream. The two
// skeletons turn their legs about other points (the stream's hip joints sit
// higher and wider apart than most captures'), so the hips' path scaled by
// leg length lets a planted foot slide as the hips sway and turn. Each frame
// the hips are moved along the floor so that the feet planted in the file
// move as the file's do.
#pragma once

#include <QVector3D>
#include <array>
#include <vector>

#include "core/skeleton_tables.h"
#include "simulator/floor_contacts.h"
#include "simulator/line_format.h"

namespace orvinta::sim {

// `contacts`: each frame's, as the retargeting measured them; `groups` as
// contact_groups gives them; `floor`: the file's, as contact_floor finds it.
void lock_planted_feet(std::vector<BodyValues>& frames, const std::vector<FrameContacts>& contacts,
                       const std::vector<ContactGroup>& groups,
                       const std::array<QVector3D, core::kBoneCount>& offsets, double floor,
                       double frame_time);

}  // namespace orvinta::sim
