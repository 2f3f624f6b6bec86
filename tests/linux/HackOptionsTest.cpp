// The front ends' command line: the two settings from the settings table with the dialog's
// clamping cases, the values that are not integers, each front end's own flags and the usage and
// help texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "HackOptions.h"

namespace mirukiwa {
namespace {

using Action = ParsedCommandLine::Action;

ParsedCommandLine Parse(std::vector<const char*> arguments,
                        const CommandLineFlags& flags = X11CommandLine) {
  return ParseCommandLine(arguments, flags);
}

TEST(HackOptions, DefaultsAreTheSettingsTable) {
  const ParsedCommandLine parsed = Parse({});
  EXPECT_EQ(parsed.action, Action::Run);
  EXPECT_EQ(parsed.options.count, CountSetting.defaultValue);
  EXPECT_EQ(parsed.options.speed, SpeedSetting.defaultValue);
  EXPECT_FALSE(parsed.options.root);
  EXPECT_FALSE(parsed.options.windowId);
  EXPECT_TRUE(parsed.options.sharedMemory);
  EXPECT_FALSE(parsed.options.testSeed);
}

TEST(HackOptions, OneOptionPerSettingNamedAfterItsKey) {
  ASSERT_EQ(SettingOptions.size(), 2u);
  EXPECT_EQ(OptionName(SettingOptions[0]), "count");
  EXPECT_EQ(OptionName(SettingOptions[1]), "speed");
}

// The value the dialog's spin edit shows after the text loses the focus, as an option value.
struct ValueCase {
  const char* option;
  const char* text;
  int32_t value;
};

void PrintTo(const ValueCase& c, std::ostream* out) {
  *out << c.option << " '" << c.text << "'";
}

class HackOptionValue : public testing::TestWithParam<ValueCase> {};

TEST_P(HackOptionValue, ClampedAsTheDialogDoes) {
  const ValueCase& c = GetParam();
  const ParsedCommandLine parsed = Parse({c.option, c.text});
  ASSERT_EQ(parsed.action, Action::Run) << parsed.problem;
  const bool count = std::string_view(c.option).ends_with("count");
  EXPECT_EQ(count ? parsed.options.count : parsed.options.speed, c.value);
  // The other setting keeps its default.
  EXPECT_EQ(count ? parsed.options.speed : parsed.options.count,
            count ? SpeedSetting.defaultValue : CountSetting.defaultValue);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HackOptionValue,
    testing::Values(
        // The limits themselves, and just beyond them.
        ValueCase{"--count", "1", CountSetting.minimum},
        ValueCase{"--count", "10", CountSetting.maximum},
        ValueCase{"--count", "0", CountSetting.minimum},
        ValueCase{"--count", "11", CountSetting.maximum},
        ValueCase{"--speed", "50", SpeedSetting.minimum},
        ValueCase{"--speed", "950", SpeedSetting.maximum},
        ValueCase{"--speed", "49", SpeedSetting.minimum},
        ValueCase{"--speed", "951", SpeedSetting.maximum},
        // The dialog's cases: a count of 99, 0 or -3, an interval of 975, the 32-bit edges.
        ValueCase{"--count", "99", 10}, ValueCase{"--count", "-3", 1},
        ValueCase{"--speed", "975", 950}, ValueCase{"--speed", "2147483647", 950},
        ValueCase{"--count", "-2147483648", 1},
        // In range, in the integer rule's other spellings.
        ValueCase{"--count", "5", 5}, ValueCase{"--count", "007", 7},
        ValueCase{"--count", "0x10", 10}, ValueCase{"--speed", "$C8", 200},
        ValueCase{"--count", " +3", 3},
        // One dash, as XScreenSaver's own hacks also take them.
        ValueCase{"-count", "4", 4}, ValueCase{"-speed", "300", 300}));

struct UsageCase {
  std::vector<const char*> arguments;
  const char* problem;  // a part of the message
};

void PrintTo(const UsageCase& c, std::ostream* out) {
  for (const char* argument : c.arguments) *out << "'" << argument << "' ";
}

class HackOptionUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(HackOptionUsage, GivesTheUsage) {
  const UsageCase& c = GetParam();
  const ParsedCommandLine parsed = Parse(c.arguments);
  EXPECT_EQ(parsed.action, Action::Usage);
  EXPECT_NE(parsed.problem.find(c.problem), std::string::npos) << parsed.problem;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HackOptionUsage,
    testing::Values(
        // What the dialog's field would not convert: empty, a lone sign, a fraction, a
        // trailing blank, a unit, a number beyond 32 bits.
        UsageCase{{"--count", ""}, "'' is not an integer (--count)"},
        UsageCase{{"--count", "-"}, "'-' is not an integer"},
        UsageCase{{"--speed", "1.5"}, "'1.5' is not an integer (--speed)"},
        UsageCase{{"--count", "12 "}, "'12 ' is not an integer"},
        UsageCase{{"--speed", "200ms"}, "'200ms' is not an integer"},
        UsageCase{{"--count", "99999999999"}, "'99999999999' is not an integer"},
        UsageCase{{"--count", "abc"}, "'abc' is not an integer"},
        // Control characters are shown as escapes, so that the usage stays on one line.
        UsageCase{{"--count", "1\n2\t\x1b"}, "'1\\n2\\t\\x1b' is not an integer"},
        UsageCase{{"--window-id", "window"}, "'window' is not an integer (--window-id)"},
        // A value missing at the end; the next option is taken as the value.
        UsageCase{{"--root", "--count"}, "--count needs a value"},
        UsageCase{{"--speed", "--root"}, "'--root' is not an integer"},
        UsageCase{{"--bounce"}, "unknown option '--bounce'"},
        UsageCase{{"--Count", "2"}, "unknown option '--Count'"},
        UsageCase{{"--count=3"}, "unknown option '--count=3'"},
        UsageCase{{"5"}, "unexpected argument '5'"},
        UsageCase{{"--"}, "unexpected argument '--'"}));

TEST(HackOptions, WindowOptions) {
  const ParsedCommandLine hex = Parse({"--window-id", "0x1a00007", "--no-shm"});
  ASSERT_EQ(hex.action, Action::Run);
  EXPECT_EQ(hex.options.windowId, 0x1a00007u);
  EXPECT_FALSE(hex.options.sharedMemory);
  const ParsedCommandLine decimal = Parse({"-window-id", "27262983", "-root"});
  EXPECT_EQ(decimal.options.windowId, 27262983u);
  EXPECT_TRUE(decimal.options.root);
}

// $XSCREENSAVER_WINDOW as daemons and scripts write it: the id in hexadecimal or decimal, with
// white space around it; anything else is refused with the value on one line.
struct ScreensaverWindowCase {
  const char* value;
  std::optional<uint32_t> id;
  const char* problem;  // all of it, for a refused value
};

void PrintTo(const ScreensaverWindowCase& c, std::ostream* out) {
  *out << testing::PrintToString(std::string(c.value));
}

class ScreensaverWindowValue : public testing::TestWithParam<ScreensaverWindowCase> {};

TEST_P(ScreensaverWindowValue, IdOrOneLine) {
  const ScreensaverWindowCase& c = GetParam();
  const ScreensaverWindow window = ReadScreensaverWindow(c.value);
  EXPECT_EQ(window.id, c.id);
  EXPECT_EQ(window.problem, c.id ? "" : c.problem);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScreensaverWindowValue,
    testing::Values(ScreensaverWindowCase{"0x200004", 0x200004u, ""},
                    ScreensaverWindowCase{"2097156", 2097156u, ""},
                    ScreensaverWindowCase{" 0x200004", 0x200004u, ""},
                    ScreensaverWindowCase{"0x200004 ", 0x200004u, ""},
                    ScreensaverWindowCase{"\t 0x200004\n", 0x200004u, ""},
                    ScreensaverWindowCase{"0x200004\r\n", 0x200004u, ""},
                    ScreensaverWindowCase{"  2097156\t\t", 2097156u, ""},
                    // The largest id the integer rule's bit pattern gives.
                    ScreensaverWindowCase{"0xffffffff\n", 0xffffffffu, ""},
                    ScreensaverWindowCase{"0x20 0004", std::nullopt,
                                          "XSCREENSAVER_WINDOW is not a window id: '0x20 0004'"},
                    ScreensaverWindowCase{"window\n", std::nullopt,
                                          "XSCREENSAVER_WINDOW is not a window id: 'window\\n'"},
                    ScreensaverWindowCase{"0x200004;", std::nullopt,
                                          "XSCREENSAVER_WINDOW is not a window id: '0x200004;'"},
                    ScreensaverWindowCase{"0x1\n0x2", std::nullopt,
                                          "XSCREENSAVER_WINDOW is not a window id: '0x1\\n0x2'"},
                    ScreensaverWindowCase{" \t\n", std::nullopt,
                                          "XSCREENSAVER_WINDOW is not a window id: ' \\t\\n'"},
                    ScreensaverWindowCase{
                        "0x100000000", std::nullopt,
                        "XSCREENSAVER_WINDOW is not a window id: '0x100000000'"}));

TEST(HackOptions, HelpWinsWhereverItStands) {
  EXPECT_EQ(Parse({"--help"}).action, Action::Help);
  EXPECT_EQ(Parse({"--count", "3", "-help"}).action, Action::Help);
  EXPECT_EQ(Parse({"-h"}).action, Action::Help);
  // An error before it comes first.
  EXPECT_EQ(Parse({"--bounce", "--help"}).action, Action::Usage);
}

TEST(HackOptions, TestSeam) {
  const ParsedCommandLine parsed = Parse({"--test-seed", "42", "--test-frames", "7"});
  ASSERT_EQ(parsed.action, Action::Run);
  EXPECT_EQ(parsed.options.testSeed, 42u);
  EXPECT_EQ(parsed.options.testFrames, 7);
  EXPECT_EQ(Parse({"--test-frames", "-1"}).options.testFrames, 0);
}

TEST(HackOptions, UsageIsOneLineWithTheTablesRanges) {
  const std::string line = UsageLine(X11CommandLine, "unknown option '--bounce'");
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_TRUE(line.starts_with("mirukiwa: unknown option '--bounce'; usage: mirukiwa ")) << line;
  EXPECT_NE(line.find("[--count 1..10]"), std::string::npos) << line;
  EXPECT_NE(line.find("[--speed 50..950]"), std::string::npos) << line;
  // The test seam is not offered.
  EXPECT_EQ(line.find("test"), std::string::npos) << line;
}

TEST(HackOptions, HelpListsEveryOptionWithItsRangeAndDefault) {
  const std::string help = HelpText(X11CommandLine);
  for (const char* expected :
       {"--root", "--window-id ID", "--count N          number of UFOs, 1 to 10 (default 2)",
        "--speed MS         milliseconds between frames, 50 to 950 (default 200)", "--no-shm",
        "--help", "$XSCREENSAVER_WINDOW"}) {
    EXPECT_NE(help.find(expected), std::string::npos) << expected << "\n" << help;
  }
  EXPECT_EQ(help.find("test"), std::string::npos);
}

TEST(HackOptions, X11UsageLine) {
  EXPECT_EQ(UsageLine(X11CommandLine, "unknown option '--bounce'"),
            "mirukiwa: unknown option '--bounce'; usage: mirukiwa [--root | --window-id ID] "
            "[--count 1..10] [--speed 50..950] [--no-shm] [--help]");
}

// Each front end takes its own flags and the shared options, and no other front end's flags.
struct FlagCase {
  const CommandLineFlags* flags;
  std::vector<const char*> arguments;
  bool accepted;
};

void PrintTo(const FlagCase& c, std::ostream* out) {
  *out << c.flags->program << ": ";
  for (const char* argument : c.arguments) *out << "'" << argument << "' ";
}

class FrontEndFlags : public testing::TestWithParam<FlagCase> {};

TEST_P(FrontEndFlags, TakesOnlyItsOwn) {
  const FlagCase& c = GetParam();
  const ParsedCommandLine parsed = Parse(c.arguments, *c.flags);
  EXPECT_EQ(parsed.action, c.accepted ? Action::Run : Action::Usage) << parsed.problem;
  if (!c.accepted) {
    EXPECT_EQ(parsed.problem, "unknown option '" + std::string(c.arguments[0]) + "'");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrontEndFlags,
    testing::Values(FlagCase{&WaylandCommandLine, {"--window", "--count", "3"}, true},
                    FlagCase{&WaylandCommandLine, {"-window", "-speed", "100"}, true},
                    FlagCase{&WaylandCommandLine, {"--test-seed", "1"}, true},
                    FlagCase{&WaylandCommandLine, {"--root"}, false},
                    FlagCase{&WaylandCommandLine, {"--no-shm"}, false},
                    FlagCase{&WaylandCommandLine, {"--window-id", "0x200001"}, false},
                    FlagCase{&X11CommandLine, {"--window"}, false},
                    FlagCase{&X11CommandLine, {"--idle", "300"}, false},
                    FlagCase{&X11CommandLine, {"--root", "--no-shm"}, true}));

TEST(HackOptions, WaylandFlagAndTexts) {
  const ParsedCommandLine parsed = Parse({"--window", "--count", "12"}, WaylandCommandLine);
  EXPECT_TRUE(parsed.options.window);
  EXPECT_EQ(parsed.options.count, 10);
  EXPECT_FALSE(Parse({}, WaylandCommandLine).options.window);
  EXPECT_EQ(UsageLine(WaylandCommandLine, "unexpected argument '5'"),
            "mirukiwa-wayland: unexpected argument '5'; usage: mirukiwa-wayland [--window | "
            "--idle [SECONDS]] [--count 1..10] [--speed 50..950] [--help]");
  const std::string help = HelpText(WaylandCommandLine);
  EXPECT_TRUE(help.starts_with("Mirukiwa (ミルキワ)")) << help;
  for (const char* expected :
       {"usage: mirukiwa-wayland [option ...]", "--window", "--idle [SECONDS]   stay out of sight",
        "1 to 86400", "--count N          number of UFOs", "--speed MS", "--help"}) {
    EXPECT_NE(help.find(expected), std::string::npos) << expected << "\n" << help;
  }
  for (const char* absent : {"--root", "--no-shm", "XSCREENSAVER", "test"}) {
    EXPECT_EQ(help.find(absent), std::string::npos) << absent << "\n" << help;
  }
}

// --idle's seconds, clamped to a second and a day as the settings are to their range, or none
// given (the settings file's then), or the usage for what does not go with it.
struct IdleCase {
  std::vector<const char*> arguments;
  std::optional<int32_t> seconds;
  const char* problem = nullptr;  // a part of the usage's message, or nullptr: it runs
};

void PrintTo(const IdleCase& c, std::ostream* out) {
  for (const char* argument : c.arguments) *out << "'" << argument << "' ";
}

class WaylandIdle : public testing::TestWithParam<IdleCase> {};

TEST_P(WaylandIdle, SecondsOrUsage) {
  const IdleCase& c = GetParam();
  const ParsedCommandLine parsed = Parse(c.arguments, WaylandCommandLine);
  if (c.problem) {
    EXPECT_EQ(parsed.action, Action::Usage);
    EXPECT_NE(parsed.problem.find(c.problem), std::string::npos) << parsed.problem;
    return;
  }
  ASSERT_EQ(parsed.action, Action::Run) << parsed.problem;
  EXPECT_TRUE(parsed.options.idle);
  EXPECT_EQ(parsed.options.idleSeconds, c.seconds);
  EXPECT_FALSE(parsed.options.window);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WaylandIdle,
    testing::Values(
        IdleCase{{"--idle", "300"}, 300}, IdleCase{{"-idle", "1"}, 1},
        IdleCase{{"--idle", "0x3C", "--count", "4"}, 60}, IdleCase{{"--idle", "86400"}, 86400},
        IdleCase{{"--idle", "0"}, 1}, IdleCase{{"--idle", "-5"}, 1},
        IdleCase{{"--idle", "86401"}, 86400}, IdleCase{{"--idle", "2147483647"}, 86400},
        // Without seconds: the next argument is an option, or there is none.
        IdleCase{{"--idle"}, std::nullopt}, IdleCase{{"--idle", "--count", "4"}, std::nullopt},
        IdleCase{{"--count", "4", "-idle"}, std::nullopt},
        IdleCase{{"--idle", "5m"}, std::nullopt, "unexpected argument '5m'"},
        IdleCase{{"--idle", "--window"}, std::nullopt, "--window and --idle exclude"},
        IdleCase{{"--idle", "5", "--window"}, std::nullopt, "--window and --idle exclude"},
        IdleCase{{"-window", "-idle", "5"}, std::nullopt, "--window and --idle exclude"}));

// What the command line gave, so that the settings file fills in only the rest.
TEST(HackOptions, SaysWhichSettingsWereGiven) {
  const HackOptions none = Parse({"--root"}).options;
  EXPECT_FALSE(none.countGiven);
  EXPECT_FALSE(none.speedGiven);
  const HackOptions count = Parse({"--count", "99"}).options;
  EXPECT_TRUE(count.countGiven);
  EXPECT_FALSE(count.speedGiven);
  // A value at its default is given all the same: XScreenSaver passes the defaults too.
  const HackOptions speed = Parse({"-speed", "200"}, WaylandCommandLine).options;
  EXPECT_FALSE(speed.countGiven);
  EXPECT_TRUE(speed.speedGiven);
}

TEST(HackOptions, NoIdleByDefault) {
  EXPECT_FALSE(Parse({}, WaylandCommandLine).options.idle);
  EXPECT_FALSE(Parse({"--window"}, WaylandCommandLine).options.idle);
}

}  // namespace
}  // namespace mirukiwa
