// The hack's command line, in the manner of XScreenSaver 6: where to draw, and the two settings
// of the settings table as options that take the table's defaults and are clamped to the range
// the settings dialog allows. Parsing is a pure function of the arguments.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "SettingsTable.h"

namespace mirukiwa {

struct HackOptions {
  // Where to draw, as given: a window id, the root window, or (neither) a window of its own.
  // $XSCREENSAVER_WINDOW, when set, comes before --root and the own window (see TargetWindow).
  std::optional<uint32_t> windowId;
  bool root = false;
  int32_t count = CountSetting.defaultValue;
  int32_t speed = SpeedSetting.defaultValue;
  // Off: every frame goes to the server with plain XPutImage even where MIT-SHM is offered.
  bool sharedMemory = true;
  // For the tests only, and not in the help: a fixed seed and clock, and a number of frames
  // after which the picture holds still and the hack says so on stdout.
  std::optional<uint32_t> testSeed;
  int32_t testFrames = 0;
};

// One setting as an option: --<key in lower case> VALUE, into one field of HackOptions.
struct SettingOption {
  const Setting& setting;
  int32_t HackOptions::*field;
  const char* meaning;  // for --help
  const char* label;    // the settings panel's label of its spin button
  const char* unit;     // the value's name in --help
};

inline constexpr std::array<SettingOption, 2> SettingOptions{{
    {CountSetting, &HackOptions::count, "number of UFOs", "Number of UFOs (UFO の数)", "N"},
    {SpeedSetting, &HackOptions::speed, "milliseconds between frames",
     "Drawing interval in ms (描画速度)", "MS"},
}};

// "count" for the UFO count: the settings file's key in lower case.
std::string OptionName(const SettingOption& option);

struct ParsedCommandLine {
  enum class Action { Run, Help, Usage };
  Action action = Action::Run;
  HackOptions options;
  // What was wrong, for Action::Usage.
  std::string problem;
};

// The arguments after the program's name. Options are accepted with one dash or two, as
// XScreenSaver's own hacks accept them; an option's value is the next argument.
ParsedCommandLine ParseCommandLine(std::span<const char* const> arguments);

// One line, no line break: the problem, then the options.
std::string UsageLine(std::string_view problem);
// What --help prints.
std::string HelpText();

}  // namespace mirukiwa
