// Where takes go: the takes folder, checked when a recording starts so that a
// folder that cannot be written is known at once, and fallback folders for the
// take when it still cannot be written at Stop.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "take_files.h"

namespace orvinta::standin::logic {

// Empty when a file can be made in `dir` (creating it if needed); otherwise
// why not, with the system's reason.
std::string folder_problem(const std::filesystem::path& dir);

struct SavedTake {
  TakeFiles files;
  std::filesystem::path folder;  // where the files went
  std::string problem;           // why the takes folder was not used; empty if it was
};

class TakeSaver {
 public:
  TakeSaver(std::filesystem::path dir, std::vector<std::filesystem::path> fallbacks);

  const std::filesystem::path& dir() const { return dir_; }
  // At the start of a recording: the take's name and the folder's problem.
  struct Start {
    std::string take_name;
    std::string problem;
  };
  Start begin(const std::string& avatar, std::chrono::system_clock::time_point when);
  // Writes the take begun last to the takes folder, else to the first fallback
  // that takes it. Throws std::runtime_error with every folder's reason when
  // none does.
  SavedTake save(const Take& take);

 private:
  std::filesystem::path dir_;
  std::vector<std::filesystem::path> fallbacks_;
  std::chrono::system_clock::time_point began_ = std::chrono::system_clock::now();
};

}  // namespace orvinta::standin::logic
