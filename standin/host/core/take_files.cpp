/*
 * Saves a take as up to two files, body motion and face weights, under one shared name made of
 * local time and avatar. write_take creates the folder, picks a free name, then writes each part
 * that has samples. Failures to create the folder or to open or write a file are thrown as
 * runtime_error.
 */
#include "take_files.h"

#include <cctype>
#include <ctime>
#include <fstream>
#include <stdexcept>

#include "bvh_writer.h"
#include "face_csv_writer.h"

namespace orvinta::standin::host {
namespace fs = std::filesystem;
namespace {

std::string timestamp(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  // localtime_r fills our own struct, where localtime would share a static one between threads.
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

template <class Writer>
fs::path write_file(const fs::path& path, const Take& take, Writer writer) {
  std::ofstream out(path, std::ios::binary);
  if (!out) throw std::runtime_error("cannot open " + path.string() + " for writing");
  writer(out, take);
  // Closing flushes the buffer, so a full disk shows in the check that follows.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
  return path;
}

}  // namespace

std::string file_safe(const std::string& name) {
  std::string safe;
  // Unsigned, because isalnum is undefined for negative char values. Runs of other characters
  // become one underscore: "../a b." turns into ".._a_b." and, once its ends are trimmed, "a_b".
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '.')
      safe += static_cast<char>(c);
    else if (!safe.empty() && safe.back() != '_')
      safe += '_';
  }
  while (!safe.empty() && (safe.back() == '_' || safe.back() == '.')) safe.pop_back();
  while (!safe.empty() && (safe.front() == '.' || safe.front() == '_')) safe.erase(0, 1);
  return safe.empty() ? "avatar" : safe;
}

std::string take_stem(const fs::path& dir, const std::string& avatar,
                      std::chrono::system_clock::time_point when) {
  const std::string base = timestamp(when) + "_" + file_safe(avatar);
  std::string stem = base;
  // Either file blocks the name, so a new take never shares a stem with half of an older one; the
  // second take gets "-2".
  for (int n = 2; fs::exists(dir / (stem + ".bvh")) || fs::exists(dir / (stem + ".csv")); ++n)
    stem = base + "-" + std::to_string(n);
  return stem;
}

TakeFiles write_take(const fs::path& dir, const Take& take,
                     std::chrono::system_clock::time_point when) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) throw std::runtime_error("cannot create " + dir.string() + ": " + error.message());
  // Chosen once before writing: asked again after the first file, it would give the second another
  // name.
  const std::string stem = take_stem(dir, take.avatar, when);
  TakeFiles files;
  if (!take.body.empty()) files.bvh = write_file(dir / (stem + ".bvh"), take, write_bvh);
  if (!take.face.empty()) files.csv = write_file(dir / (stem + ".csv"), take, write_face_csv);
  return files;
}

}  // namespace orvinta::standin::host
