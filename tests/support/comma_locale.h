// A C library locale whose decimal separator is a comma, as a German or French
// session has: what the stand-in, the simulator and the probe write and read
// must not change in it. The machine's own when it has one, else de_DE.UTF-8
// made with localedef (glibc's locale sources, Debian's `locales`) into a
// folder of the tests' own, found through LOCPATH, which child processes
// inherit.
#pragma once

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace orvinta::test {

inline constexpr const char* kNoCommaLocale =
    "no locale with a decimal comma: none is installed and localedef could not make "
    "de_DE.UTF-8 (Debian's locales package has its sources)";

inline bool sets_decimal_comma(const char* name) {
  return std::setlocale(LC_ALL, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
}

// Made aside and moved in whole: test processes that run at once may all make it.
inline void make_german_locale(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  if (fs::exists(folder / "de_DE.UTF-8" / "LC_NUMERIC", ignored)) return;
  const fs::path aside = folder / ("making-" + std::to_string(::getpid()));
  fs::create_directories(folder, ignored);
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + aside.string() + "' >/dev/null 2>&1";
  [[maybe_unused]] const int status = std::system(command.c_str());  // 1 for mere warnings
  fs::rename(aside, folder / "de_DE.UTF-8", ignored);
  fs::remove_all(aside, ignored);
}

// The name of a comma locale, or "" when none can be had. Leaves the
// process's locale as it found it.
inline const std::string& comma_locale_name() {
  static const std::string name = [] {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    std::string found;
    for (const char* candidate : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR"})
      if (sets_decimal_comma(candidate)) {
        found = candidate;
        break;
      }
    if (found.empty()) {
      const auto folder = std::filesystem::temp_directory_path() / "orvinta-locales";
      make_german_locale(folder);
      ::setenv("LOCPATH", folder.c_str(), 1);
      if (sets_decimal_comma("de_DE.UTF-8")) found = "de_DE.UTF-8";
    }
    std::setlocale(LC_ALL, before.c_str());
    return found;
  }();
  return name;
}

// Sets LC_ALL to the comma locale while it lives, when there is one; puts
// back the locale it found.
class CommaLocale {
 public:
  CommaLocale() : before_(std::setlocale(LC_ALL, nullptr)) {
    if (active()) std::setlocale(LC_ALL, comma_locale_name().c_str());
  }
  ~CommaLocale() { std::setlocale(LC_ALL, before_.c_str()); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool active() const { return !comma_locale_name().empty(); }

 private:
  std::string before_;
};

}  // namespace orvinta::test
