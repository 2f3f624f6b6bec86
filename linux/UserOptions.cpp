// Merging the user's settings file under the command line, and reading it with its problem said
// once.
#include "UserOptions.h"

#include <cstdio>

namespace mirukiwa {

// Each read merges into a fresh copy of the stored command line, so a value the file gave once is
// never taken for a given one later.
HackOptions MergeUserSettings(HackOptions options, const UserSettings& file,
                              const std::function<std::optional<DesktopBlank>()>& blank) {
  if (!options.countGiven) options.count = file.count;
  if (!options.speedGiven) options.speed = file.speed;
  if (options.idle && !options.idleSeconds) {
    // Minutes become seconds: 5 gives 300, and ReadKey's limit of 1440 gives 86400, just
    // IdleMaximum.
    options.idleSeconds = file.idleMinutes ? *file.idleMinutes * 60 : DefaultIdleSeconds(blank());
  }
  return options;
}

UserOptions::UserOptions(std::string program, HackOptions commandLine)
    : program_(std::move(program)), commandLine_(std::move(commandLine)) {}

HackOptions UserOptions::Read() {
  const UserSettingsRead read = ReadUserSettings(UserSettingsPath());
  if (!read.problem.empty() && read.problem != said_) {
    std::fprintf(stderr, "%s: %s\n", program_.c_str(), read.problem.c_str());
  }
  // Stored even when empty, so a problem that returns after a good read is printed again.
  said_ = read.problem;
  return MergeUserSettings(commandLine_, read.settings, ReadDesktopBlank);
}

}  // namespace mirukiwa
