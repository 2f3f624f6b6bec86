// The user's settings file: found from the environment, read once into memory with every way it
// can fail turned into one line and the defaults, and written through the portable settings
// file code, one key at a time.
#include "UserSettings.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ConfigFiles.h"
#include "Failure.h"
#include "IniText.h"
#include "SettingsFile.h"

namespace mirukiwa {

namespace {

namespace fs = std::filesystem;

// The key's value by the integer rule, as the settings file reads it; nothing where the file
// gives none that converts.
std::optional<int32_t> ReadKey(std::string_view text, const Setting& setting) {
  const std::optional<int32_t> number =
      ReadIniInteger(text, ToUtf8(setting.section), ToUtf8(setting.key));
  if (!number) return std::nullopt;
  return std::clamp(*number, setting.minimum, setting.maximum);
}

// The path as wide text, one character per UTF-8 sequence (a byte of its own where the path is
// not UTF-8, for the refusal's message).
std::wstring WidePath(const std::string& path) {
  std::wstring wide;
  for (const char* at = path.c_str(); *at;) {
    const gunichar c = g_utf8_get_char_validated(at, -1);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      wide += static_cast<wchar_t>(static_cast<unsigned char>(*at++));
    } else {
      wide += static_cast<wchar_t>(c);
      at = g_utf8_next_char(at);
    }
  }
  return wide;
}

}  // namespace

std::string UserSettingsPath() {
  const std::string home = ConfigHome();
  return home.empty() ? home : home + "/mirukiwa/mirukiwa.ini";
}

UserSettingsRead ReadUserSettings(const std::string& path) {
  UserSettingsRead read;
  if (path.empty()) return read;
  ConfigText file = ReadConfigText(path, "settings file");
  if (!file.problem.empty()) read.problem = file.problem + ", using the defaults";
  if (!file.text) return read;
  UserSettings& settings = read.settings;
  settings.count = ReadKey(*file.text, CountSetting).value_or(CountSetting.defaultValue);
  settings.speed = ReadKey(*file.text, SpeedSetting).value_or(SpeedSetting.defaultValue);
  settings.idleMinutes = ReadKey(*file.text, IdleSetting);
  return read;
}

void WriteUserSettings(const std::string& path, const UserSettings& settings) {
  const std::wstring widePath = WidePath(path);
  const auto refused = [&] {
    return Failure(L"EIniFileException", widePath + L" に書き込めません");
  };
  // The settings file code takes its path as wide text, UTF-8 to the system.
  if (!g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)) throw refused();
  std::error_code error;
  // A missing folder that cannot be made is the same refusal as the file's own.
  fs::create_directories(fs::path(path).parent_path(), error);
  if (error) throw refused();
  SettingsFile settingsFile(widePath);
  WriteSettings(settingsFile, settings.count, settings.speed);
  if (settings.idleMinutes) {
    settingsFile.WriteIntegerKey(IdleSetting.section, IdleSetting.key, *settings.idleMinutes);
  }
}

}  // namespace mirukiwa
