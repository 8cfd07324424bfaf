// Where a finished take goes on disk: <dir>/<timestamp>_<avatar>.bvh and .csv.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "device_models.h"

namespace orvinta::standin::logic {

struct TakeFiles {
  std::filesystem::path bvh;  // empty when the take held no body sample
  std::filesystem::path csv;  // empty when the take held no face sample
};

// The avatar's name as a file name: letters of every script kept, what a file
// system forbids (Windows's included) replaced by '_', cut at a length any
// system takes; "avatar" when nothing is left.
std::string file_safe(const std::string& name);

// "<yyyyMMdd-HHmmss>_<avatar>", with "-2", "-3", ... when a take of that name
// already lies in `dir`.
std::string take_stem(const std::filesystem::path& dir, const std::string& avatar,
                      std::chrono::system_clock::time_point when);

// Creates `dir` if needed. Throws std::runtime_error naming the file that
// could not be written.
TakeFiles write_take(const std::filesystem::path& dir, const Take& take,
                     std::chrono::system_clock::time_point when);

}  // namespace orvinta::standin::logic
