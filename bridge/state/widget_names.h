// Object names of the widgets in OrvintaMoCap.ui that the bridge reads or
// changes. A layout must keep these names for the plug-in to find its controls.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>

#include "core/face_parts.h"

namespace orvinta::state::widget_name {

inline constexpr const char* server_edit = "qtServerEdit";
inline constexpr const char* connect_button = "qtConnectBtn";
inline constexpr const char* avatar_box = "qtAvatarsComboBox";
inline constexpr const char* body_part_box = "qtAvatarPartComboBox";
inline constexpr const char* face_capture_switch = "qtFacecapBtn";
inline constexpr const char* sensitivity_slider = "qtSlider";
inline constexpr const char* preview_button = "qtPreviewRdo";
inline constexpr const char* record_button = "qtRecordRdo";
inline constexpr const char* start_button = "qtStartBtn";
inline constexpr const char* log_view = "qtLogText";
// Optional: a layout without it has no status line.
inline constexpr const char* link_status = "qtLinkStatus";

// The face part boxes are named in core::face_parts.

// The panel's buttons, check boxes and radio buttons: what a script can click.
inline constexpr auto clickable = [] {
  constexpr const char* buttons[] = {connect_button, start_button, preview_button, record_button,
                                     face_capture_switch};
  std::array<const char*, std::size(buttons) + core::kFacePartCount> all{};
  std::size_t at = 0;
  for (const char* button : buttons) all[at++] = button;
  for (const auto& part : core::face_parts) all[at++] = part.box;
  return all;
}();

// The panel's combo boxes: what a script can choose a row of.
inline constexpr const char* selectable[] = {avatar_box, body_part_box};

// The set-up controls locked while capture runs.
inline constexpr const char* locked_during_capture[] = {
    face_capture_switch, body_part_box, avatar_box, preview_button, record_button,
};

}  // namespace orvinta::state::widget_name
