// Makes one avatar of the scene the target of capture.
#pragma once

namespace orvinta::capture {

// Clears the log, takes the avatar at avatar_index, reads its face profile,
// resets the per-avatar smoothing state and prepares the devices. The name is
// the interface's (scripts call it), though it chooses an avatar.
void update_dialog();

// The selection's steps after the log is cleared, the preparation last;
// false when the scene has no avatar to select.
bool select_avatar();

// A panel built while a capture runs: the capture keeps its avatar and its
// devices, so its take holds one avatar's data; the log names the avatar.
void show_capturing_avatar();

}  // namespace orvinta::capture
