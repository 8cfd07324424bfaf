// Builds the frame source a run asks for: files are read and prepared once,
// then shared by every client's source.
#pragma once

#include <string>
#include <variant>

#include "simulator/frame_source.h"
#include "simulator/sim_options.h"

namespace orvinta::sim {

// What preparing a source has to tell the user besides an error.
struct SourceNotes {
  std::vector<std::string> info;      // how a BVH file's joints were matched
  std::vector<std::string> warnings;  // what was forgiven in the file
  std::string match_listing;          // joint by joint, when asked for; also for a refused file
};

// The factory, or a message for the user (unreadable or bad file, a skeleton
// without hips or limbs the simulator recognises, nothing to send).
std::variant<SourceFactory, std::string> make_source_factory(const SimOptions& options,
                                                             SourceNotes* notes = nullptr);

// Each source type on its own, for callers that hold the data already.
SourceFactory builtin_source(double body_rate, double face_rate);
// Body frames from a prepared list (a BVH take) with the built-in face beside them.
SourceFactory body_lines_source(std::shared_ptr<const std::vector<std::string>> body_lines,
                                double body_rate, double face_rate, bool loop);

}  // namespace orvinta::sim
