// The front ends' options with the user's settings file under them: what the command line gives
// wins (XScreenSaver passes its own settings on it), what it leaves comes from the file, and
// --idle without seconds takes the file's idle time or the one before the desktop's own blank.
// A file that cannot be read is said on stderr once, not again at every read while its problem
// stays the same.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "DesktopBlank.h"
#include "HackOptions.h"
#include "UserSettings.h"

namespace mirukiwa {

// The options from the command line's and the file's: count and speed from the file where the
// command line gave none; with --idle and no seconds given, the file's IdleMinutes, or
// DefaultIdleSeconds of the desktop's blank (asked for only then).
HackOptions MergeUserSettings(HackOptions options, const UserSettings& file,
                              const std::function<std::optional<DesktopBlank>()>& blank);

class UserOptions {
 public:
  // `program` heads the problem line ("mirukiwa: cannot read ...").
  UserOptions(std::string program, HackOptions commandLine);
  // Reads the file at UserSettingsPath() anew and merges it.
  HackOptions Read();

 private:
  std::string program_;
  HackOptions commandLine_;
  std::string said_;
};

}  // namespace mirukiwa
