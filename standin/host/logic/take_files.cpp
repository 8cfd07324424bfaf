#include "take_files.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "bvh_writer.h"
#include "face_csv_writer.h"

namespace orvinta::standin::logic {
namespace fs = std::filesystem;
namespace {

std::string timestamp(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  // Local time, so the stem follows the machine's time zone; the text needs 15 characters plus the
  // terminator.
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// What no file name may hold on Windows, where takes are opened too, or on
// Linux: the path separators, Windows's reserved punctuation and every control
// character.
bool forbidden_in_file_names(uint c) {
  constexpr std::string_view kReserved = "<>:\"/\\|?*";
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) ||
         (c < 0x80 && kReserved.find(static_cast<char>(c)) != std::string_view::npos);
}

// Of the avatar's name in a take's file name: with the time stamp and a
// suffix, well below the 255 bytes file systems allow.
constexpr std::size_t kMaxAvatarBytes = 120;

// The system's reason for the failed call just made.
std::string system_reason(int error) {
  return error ? std::strerror(error) : "unknown reason";
}

// Written whole under a temporary name, or not at all: a full disk leaves no
// cut file behind. The caller renames it when the whole take is written.
fs::path part_path(const fs::path& final_path) {
  return fs::path(final_path).concat(".part");
}

template <class Writer>
void write_file(const fs::path& final_path, const Take& take, Writer writer) {
  // Cleared first because a successful call may leave errno alone, and an old value would pass for
  // this file's reason.
  errno = 0;
  std::ofstream out(part_path(final_path), std::ios::binary | std::ios::trunc);
  if (!out)
    throw std::runtime_error("cannot open " + final_path.string() + ": " + system_reason(errno));
  writer(out, take);
  out.flush();
  // Taken before close, which may change errno; close's own value counts only when nothing was set
  // earlier.
  int error = errno;
  out.close();
  if (!error) error = errno;
  // Failure bits stick to the stream, so this one test covers the writer, the flush and the close;
  // errno explains a failure but does not decide it.
  if (!out)
    throw std::runtime_error("cannot write " + final_path.string() + ": " + system_reason(error));
}

void remove_parts(const std::vector<fs::path>& finals) {
  // The error_code overload does not throw, and a part that was never made or is already renamed
  // is no error.
  std::error_code ignored;
  for (const auto& path : finals) fs::remove(part_path(path), ignored);
}

}  // namespace

std::string file_safe(const std::string& name) {
  // Invalid UTF-8 reads as U+FFFD, which is replaced like a forbidden character.
  const QString text = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
  std::string safe;
  for (const uint c : text.toUcs4()) {
    if (forbidden_in_file_names(c) || c == 0xfffd) {
      if (!safe.empty() && safe.back() != '_') safe += '_';
      continue;
    }
    const QByteArray utf8 = QString::fromUcs4(&c, 1).toUtf8();
    if (safe.size() + static_cast<std::size_t>(utf8.size()) > kMaxAvatarBytes) break;
    safe.append(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  }
  // Windows drops dots and spaces at a name's end; a leading dot hides a file elsewhere.
  const auto trimmed = [](char c) { return c == '_' || c == '.' || c == ' '; };
  while (!safe.empty() && trimmed(safe.back())) safe.pop_back();
  while (!safe.empty() && trimmed(safe.front())) safe.erase(0, 1);
  return safe.empty() ? "avatar" : safe;
}

std::string take_stem(const fs::path& dir, const std::string& avatar,
                      std::chrono::system_clock::time_point when) {
  const std::string base = timestamp(when) + "_" + file_safe(avatar);
  std::string stem = base;
  // Either extension blocks a stem, so the pair shares one number: a lone .csv under the base name
  // already moves the next take to "-2".
  for (int n = 2; fs::exists(dir / (stem + ".bvh")) || fs::exists(dir / (stem + ".csv")); ++n)
    stem = base + "-" + std::to_string(n);
  return stem;
}

TakeFiles write_take(const fs::path& dir, const Take& take,
                     std::chrono::system_clock::time_point when) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error) throw std::runtime_error("cannot create " + dir.string() + ": " + error.message());
  const std::string stem = take_stem(dir, take.avatar, when);
  TakeFiles files;
  // An empty path marks a file the take has no samples for; it is neither written nor renamed.
  if (!take.body.empty()) files.bvh = dir / (stem + ".bvh");
  if (!take.face.empty()) files.csv = dir / (stem + ".csv");
  std::vector<fs::path> finals;
  for (const auto& path : {files.bvh, files.csv})
    if (!path.empty()) finals.push_back(path);
  try {
    if (!files.bvh.empty()) write_file(files.bvh, take, write_bvh);
    if (!files.csv.empty()) write_file(files.csv, take, write_face_csv);
  } catch (...) {
    remove_parts(finals);
    throw;
  }
  // Both files are whole: only now do they take their names.
  for (std::size_t k = 0; k < finals.size(); ++k) {
    fs::rename(part_path(finals[k]), finals[k], error);
    if (!error) continue;
    // Half a take is no take: what was named already goes too.
    std::error_code ignored;
    for (std::size_t named = 0; named < k; ++named) fs::remove(finals[named], ignored);
    remove_parts(finals);
    throw std::runtime_error("cannot name " + finals[k].string() + ": " + error.message());
  }
  return files;
}

}  // namespace orvinta::standin::logic
