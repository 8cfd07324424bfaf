/*
 * Saves a finished take in the first folder that accepts it, trying the chosen one before the
 * fallbacks. begin() must come before save(), because it stores the start time that the file names
 * are built from.
 */
#include "take_saver.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace orvinta::standin::logic {
namespace fs = std::filesystem;

// Returns an empty string when the folder can be used, otherwise the reason; creates the folder if
// it is absent.
std::string folder_problem(const fs::path& dir) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) return "cannot create " + dir.string() + ": " + error.message();
  // Only making a file shows that the folder takes one (permissions, a
  // read-only mount, a full disk).
  const fs::path probe = dir / ".orvinta-write-check";
  // Cleared so that an older error is not reported as this one's reason.
  errno = 0;
  std::ofstream out(probe, std::ios::binary | std::ios::trunc);
  if (!out) {
    const int reason = errno;
    return "cannot write in " + dir.string() + ": " +
           (reason ? std::strerror(reason) : "unknown reason");
  }
  out.close();
  fs::remove(probe, error);
  return {};
}

TakeSaver::TakeSaver(fs::path dir, std::vector<fs::path> fallbacks)
    : dir_(std::move(dir)), fallbacks_(std::move(fallbacks)) {}

TakeSaver::Start TakeSaver::begin(const std::string& avatar,
                                  std::chrono::system_clock::time_point when) {
  began_ = when;
  Start start;
  // A problem here stops nothing: save() tests the folder again and can still fall back.
  start.problem = folder_problem(dir_);
  start.take_name = take_stem(dir_, avatar, when);
  return start;
}

SavedTake TakeSaver::save(const Take& take) {
  SavedTake saved;
  std::string reasons;
  std::vector<fs::path> folders{dir_};
  folders.insert(folders.end(), fallbacks_.begin(), fallbacks_.end());
  for (const fs::path& folder : folders) {
    std::string problem = folder_problem(folder);
    if (problem.empty()) {
      try {
        saved.files = write_take(folder, take, began_);
        saved.folder = folder;
        // Empty when the first folder worked; after a fallback it tells why each earlier folder
        // failed.
        saved.problem = reasons;
        return saved;
      } catch (const std::exception& error) {
        // A failed write counts like an unusable folder, and the loop moves on to the next.
        problem = error.what();
      }
    }
    reasons += (reasons.empty() ? "" : "; ") + problem;
  }
  throw std::runtime_error(reasons);
}

}  // namespace orvinta::standin::logic
