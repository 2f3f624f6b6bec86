// The command line over the user's settings file: each option given wins, each one left out
// comes from the file, and --idle without seconds takes the file's minutes or the time before
// the desktop's blank, which is asked for only then.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "UserOptions.h"

namespace mirukiwa {
namespace {

struct MergeCase {
  std::vector<const char*> arguments;
  UserSettings file;
  std::optional<DesktopBlank> blank;
  int32_t count;
  int32_t speed;
  std::optional<int32_t> idleSeconds;
  bool blankAsked;
};

void PrintTo(const MergeCase& c, std::ostream* out) {
  for (const char* argument : c.arguments) *out << "'" << argument << "' ";
}

class Merge : public testing::TestWithParam<MergeCase> {};

TEST_P(Merge, CommandLineWinsOverTheFile) {
  const MergeCase& c = GetParam();
  const ParsedCommandLine parsed = ParseCommandLine(c.arguments, WaylandCommandLine);
  ASSERT_EQ(parsed.action, ParsedCommandLine::Action::Run);
  bool asked = false;
  const HackOptions merged = MergeUserSettings(parsed.options, c.file, [&] {
    asked = true;
    return c.blank;
  });
  EXPECT_EQ(merged.count, c.count);
  EXPECT_EQ(merged.speed, c.speed);
  EXPECT_EQ(merged.idleSeconds, c.idleSeconds);
  EXPECT_EQ(asked, c.blankAsked);
}

const DesktopBlank kGnomeDefaults{"GNOME", 300, 300};

INSTANTIATE_TEST_SUITE_P(
    UserOptions, Merge,
    testing::Values(
        MergeCase{{}, {7, 400, 3}, kGnomeDefaults, 7, 400, std::nullopt, false},
        // XScreenSaver's command line, with the defaults among it: the file counts for nothing.
        MergeCase{{"--count", "2", "--speed", "200"},
                  {7, 400, 3},
                  kGnomeDefaults,
                  2,
                  200,
                  std::nullopt,
                  false},
        MergeCase{
            {"--count", "5"}, {7, 400, std::nullopt}, std::nullopt, 5, 400, std::nullopt, false},
        MergeCase{{"--idle", "90"}, {7, 400, 3}, kGnomeDefaults, 7, 400, 90, false},
        MergeCase{{"--idle"}, {7, 400, 3}, kGnomeDefaults, 7, 400, 180, false},
        MergeCase{{"--idle", "--speed", "100"}, {2, 400, 1440}, std::nullopt, 2, 100, 86400, false},
        // No idle time in the file: a minute before GNOME's blank, or 5 minutes.
        MergeCase{{"--idle"}, {}, kGnomeDefaults, 2, 200, 240, true},
        MergeCase{{"--idle"}, {}, DesktopBlank{"GNOME", 120, 120}, 2, 200, 60, true},
        MergeCase{{"--idle"}, {}, std::nullopt, 2, 200, 300, true}));

}  // namespace
}  // namespace mirukiwa
