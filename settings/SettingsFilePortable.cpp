// The settings file without the Windows profile functions: each read and each write opens the
// file anew and works on its text through IniText, so nothing is cached, as on Windows. A write
// goes to a sibling temporary file renamed over the original, so a refused or broken write never
// leaves the file half rewritten.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "Failure.h"
#include "IniText.h"
#include "SettingsFile.h"

namespace mirukiwa {
namespace {

namespace fs = std::filesystem;

// The path as the system takes it: UTF-8, whatever the locale (which fs::path's own conversion
// of a wide path follows, and which is "C", plain ASCII, in a program that sets none).
fs::path NativePath(const std::wstring& path) {
  return fs::path(ToUtf8(path));
}

}  // namespace

std::wstring RunningModulePath() {
  try {
    std::error_code error;
    const fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? std::wstring() : path.wstring();
  } catch (...) {
    return std::wstring();
  }
}

int32_t SettingsFile::ReadIntegerKey(std::wstring_view section, std::wstring_view key,
                                     int32_t defaultValue) const {
  // Whatever the file holds, or fails to hold, a read gives the rule's answer or the default.
  try {
    // Only a plain file is read: a pipe or a device standing at the path would block or never end.
    const fs::path file(NativePath(path_));
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return defaultValue;
    std::ifstream in(file, std::ios::binary);
    if (!in) return defaultValue;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ReadIniInteger(text, ToUtf8(section), ToUtf8(key)).value_or(defaultValue);
  } catch (...) {
    return defaultValue;
  }
}

void SettingsFile::WriteIntegerKey(std::wstring_view section, std::wstring_view key,
                                   int32_t value) {
  const auto refused = [this] {
    return Failure(L"EIniFileException", path_ + L" に書き込めません");
  };
  try {
    const fs::path file(NativePath(path_));
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    std::string text;
    if (fs::exists(status)) {
      // Rewriting what could not be read in full would lose it: refuse instead.
      if (!fs::is_regular_file(status)) throw refused();
      std::ifstream in(file, std::ios::binary);
      if (!in) throw refused();
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (in.bad()) throw refused();
    } else if (error && error != std::errc::no_such_file_or_directory) {
      throw refused();
    }
    const std::string updated =
        WriteIniValue(text, ToUtf8(section), ToUtf8(key), std::to_string(value));

    fs::path temporary = file;
    temporary += ".tmp";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      if (!out) throw refused();
      out.write(updated.data(), static_cast<std::streamsize>(updated.size()));
      out.close();
      if (!out) {
        fs::remove(temporary, error);
        throw refused();
      }
    }
    if (fs::exists(status)) fs::permissions(temporary, status.permissions(), error);
    fs::rename(temporary, file, error);
    if (error) {
      fs::remove(temporary, error);
      throw refused();
    }
  } catch (const Failure&) {
    throw;
  } catch (...) {
    throw refused();
  }
}

}  // namespace mirukiwa
