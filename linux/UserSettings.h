// The Linux programs' settings file: $XDG_CONFIG_HOME/mirukiwa/mirukiwa.ini, or
// ~/.config/mirukiwa/mirukiwa.ini when that is unset. It has the Windows settings file's format,
// sections, keys, defaults and integer rule, and is written through the same portable settings
// code, so other sections, keys and comments survive a write and a refused write leaves the
// file as it was. The Wayland saver's idle time, which the Windows saver has no use for, lives
// in a section of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "SettingsTable.h"

namespace mirukiwa {

// The idle time of mirukiwa-wayland --idle, in minutes as the settings window shows it. When the
// file has none, the default comes from the desktop's own blank (DefaultIdleSeconds).
inline constexpr Setting IdleSetting{L"Linux", L"IdleMinutes", 5, 1, 1440, 1};

// The file's path from the environment: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config; empty when neither gives one.
std::string UserSettingsPath();

// The settings as read: each clamped to its range (the nearest limit), the table's default where
// the file has no usable value; no idle time where the file gives none.
struct UserSettings {
  int32_t count = CountSetting.defaultValue;
  int32_t speed = SpeedSetting.defaultValue;
  std::optional<int32_t> idleMinutes;
};

// What reading gave: the settings, and when the file is there but cannot be read (a folder in
// its place, no permission, binary junk, a huge file, a link loop) a one-line problem for
// stderr, the settings then being the defaults. A missing file is no problem. Reading never
// writes anything.
struct UserSettingsRead {
  UserSettings settings;
  std::string problem;
};
UserSettingsRead ReadUserSettings(const std::string& path);

// Writes the three values, one key at a time in this order as the Windows dialog writes its two
// (no idle time: the idle key is left as it is), making the folder when it is missing. Throws
// Failure("EIniFileException", "<path> に書き込めません") when refused: each key's write is whole
// or not at all (a temporary file renamed over the file), and the later keys are then not
// written, so a refused first write leaves the file as it was.
void WriteUserSettings(const std::string& path, const UserSettings& settings);

}  // namespace mirukiwa
