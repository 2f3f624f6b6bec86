// The Linux front ends' command line, in the manner of XScreenSaver 6: the two settings of the
// settings table as options that take the table's defaults and are clamped to the range the
// settings dialog allows, --help, and the flags of one front end (where to draw, how to
// present), given as a CommandLineFlags set, so that every front end reads its options with
// the one parser. Parsing is a pure function of the arguments.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "SettingsTable.h"

namespace mirukiwa {

// Every front end's options in one object; a front end reads only the fields its flag set
// fills, the others keep their defaults.
struct HackOptions {
  // X11, where to draw, as given: a window id, the root window, or (neither) a window of its
  // own. $XSCREENSAVER_WINDOW, when set, comes before --root and the own window.
  std::optional<uint32_t> windowId;
  bool root = false;
  int32_t count = CountSetting.defaultValue;
  int32_t speed = SpeedSetting.defaultValue;
  // Whether the command line gave them: what it gives wins over the user's settings file.
  bool countGiven = false;
  bool speedGiven = false;
  // X11, off: every frame goes to the server with plain XPutImage even where MIT-SHM is offered.
  bool sharedMemory = true;
  // Wayland: a plain resizable window instead of one surface on every output.
  bool window = false;
  // Wayland, --idle [SECONDS]: the saver shows after this many seconds without input, and the
  // program waits again after each show, until a signal ends it. The seconds as the command line
  // gives them; without, the user's settings file or the desktop's blank gives them
  // (UserOptions.h).
  bool idle = false;
  std::optional<int32_t> idleSeconds;
  // For the tests only, and not in the help: a fixed seed and clock, and a number of frames
  // after which the picture holds still and the program says so on stdout.
  std::optional<uint32_t> testSeed;
  int32_t testFrames = 0;
};

// One setting as an option: --<key in lower case> VALUE, into one field of HackOptions, with the
// field that says it was given.
struct SettingOption {
  const Setting& setting;
  int32_t HackOptions::*field;
  bool HackOptions::*given;
  const char* meaning;  // for --help
  const char* label;    // the settings panel's label of its spin button
  const char* unit;     // the value's name in --help
};

inline constexpr std::array<SettingOption, 2> SettingOptions{{
    {CountSetting, &HackOptions::count, &HackOptions::countGiven, "number of UFOs",
     "Number of UFOs (UFO の数)", "N"},
    {SpeedSetting, &HackOptions::speed, &HackOptions::speedGiven, "milliseconds between frames",
     "Drawing interval in ms (描画速度)", "MS"},
}};

// "count" for the UFO count: the settings file's key in lower case.
std::string OptionName(const SettingOption& option);

// A flag of one front end: --<name> sets one field to a value.
struct FlagOption {
  std::string_view name;
  bool HackOptions::*field;
  bool value;
};

// What one front end takes besides the settings, --help and the test seam, and how its usage
// line and help text read around the settings' own parts.
struct CommandLineFlags {
  std::string_view program;  // "mirukiwa"
  std::span<const FlagOption> flags;
  bool windowId = false;  // takes --window-id ID
  bool idle = false;      // takes --idle [SECONDS]
  // The usage line's parts before and after the settings, each starting with a blank.
  std::string_view usageBefore;
  std::string_view usageAfter;
  // The help text: its first lines (up to the option list), the option lines before and after
  // the settings' lines (--help's included), and the closing paragraph.
  std::string_view helpHead;
  std::string_view helpBefore;
  std::string_view helpAfter;
  std::string_view helpEnd;
};

// --idle's range in seconds: at least one, at most a day.
inline constexpr int32_t IdleMinimum = 1;
inline constexpr int32_t IdleMaximum = 86400;

inline constexpr std::array<FlagOption, 2> X11Flags{{
    {"root", &HackOptions::root, true},
    {"no-shm", &HackOptions::sharedMemory, false},
}};

// The XScreenSaver hack mirukiwa.
inline constexpr CommandLineFlags X11CommandLine{
    "mirukiwa",
    X11Flags,
    true,
    false,
    " [--root | --window-id ID]",
    " [--no-shm]",
    "Mirukiwa (ミルキワ): UFOs fly over a background that changes colour with every bounce.\n"
    "\n"
    "usage: mirukiwa [option ...]\n",
    "  --root             draw on the root window ($XSCREENSAVER_WINDOW when it is set)\n"
    "  --window-id ID     draw in the window ID (decimal, or hexadecimal after 0x)\n",
    "  --no-shm           send every frame with XPutImage, without shared memory\n"
    "  --help             show this text\n",
    "\n"
    "A value outside its range is taken as the nearest limit. With neither --root nor\n"
    "--window-id, and no $XSCREENSAVER_WINDOW, it opens a window of its own: q or closing\n"
    "the window ends it. Options may also be written with one dash (-root).\n"
    "\n"
    "What the command line does not give comes from the settings file\n"
    "$XDG_CONFIG_HOME/mirukiwa/mirukiwa.ini (~/.config/mirukiwa/mirukiwa.ini): [UFO] Count\n"
    "and [Disp] Speed.\n",
};

inline constexpr std::array<FlagOption, 1> WaylandFlags{{
    {"window", &HackOptions::window, true},
}};

// The Wayland client mirukiwa-wayland.
inline constexpr CommandLineFlags WaylandCommandLine{
    "mirukiwa-wayland",
    WaylandFlags,
    false,
    true,
    " [--window | --idle [SECONDS]]",
    "",
    "Mirukiwa (ミルキワ): UFOs fly over a background that changes colour with every bounce.\n"
    "\n"
    "usage: mirukiwa-wayland [option ...]\n",
    "  --window           draw in a plain resizable window instead of on every output\n"
    "  --idle [SECONDS]   stay out of sight until the seat has been idle for SECONDS,\n"
    "                     1 to 86400, then show the saver, and wait again after it;\n"
    "                     without SECONDS, the settings file's idle time, or a minute\n"
    "                     before the desktop's own blank, or 5 minutes\n",
    "  --help             show this text\n",
    "\n"
    "A value outside its range is taken as the nearest limit. Options may also be written\n"
    "with one dash (-window). With --idle it runs until it is ended by a signal; its idle\n"
    "source is the compositor's ext_idle_notifier_v1 or org_kde_kwin_idle, or on GNOME\n"
    "Mutter's org.gnome.Mutter.IdleMonitor, and one copy of it runs per user.\n"
    "\n"
    "What the command line does not give comes from the settings file\n"
    "$XDG_CONFIG_HOME/mirukiwa/mirukiwa.ini (~/.config/mirukiwa/mirukiwa.ini): [UFO] Count,\n"
    "[Disp] Speed and [Linux] IdleMinutes. With --idle it is read again before each show and\n"
    "each wait.\n",
};

struct ParsedCommandLine {
  enum class Action { Run, Help, Usage };
  Action action = Action::Run;
  HackOptions options;
  // What was wrong, for Action::Usage.
  std::string problem;
};

// The arguments after the program's name, for the front end of `flags`. Options are accepted
// with one dash or two, as XScreenSaver's own hacks accept them; an option's value is the next
// argument.
ParsedCommandLine ParseCommandLine(std::span<const char* const> arguments,
                                   const CommandLineFlags& flags);

// The window that $XSCREENSAVER_WINDOW names: a window id by the integer rule, with the white
// space around it (spaces, tabs, line breaks, as a script that sets it may leave) taken off; or,
// for anything else, the problem in one line.
struct ScreensaverWindow {
  std::optional<uint32_t> id;
  std::string problem;
};
ScreensaverWindow ReadScreensaverWindow(std::string_view value);

// One line, no line break: the problem, then the options.
std::string UsageLine(const CommandLineFlags& flags, std::string_view problem);
// What --help prints.
std::string HelpText(const CommandLineFlags& flags);

// A front end's first step: the options to run with, or, after the usage line on stderr (exit
// code 2) or the help on stdout (0), the exit code to end with.
struct CommandLineAnswer {
  std::optional<HackOptions> run;
  int exitCode = 0;
};
CommandLineAnswer AnswerCommandLine(int argc, const char* const* argv,
                                    const CommandLineFlags& flags);

}  // namespace mirukiwa
