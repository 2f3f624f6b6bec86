// The desktop's own blank and lock from its settings (GNOME's values, KDE's files as texts), and
// the idle time that comes a minute before whichever of them comes first.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "DesktopBlank.h"

namespace mirukiwa {
namespace {

struct GnomeCase {
  uint32_t idleDelay;
  bool lockEnabled;
  uint32_t lockDelay;
  std::optional<int32_t> blank;
  std::optional<int32_t> lock;
  int32_t idle;
};

class Gnome : public testing::TestWithParam<GnomeCase> {};

TEST_P(Gnome, BlankLockAndIdleTime) {
  const GnomeCase& c = GetParam();
  const DesktopBlank blank = GnomeBlank(c.idleDelay, c.lockEnabled, c.lockDelay);
  EXPECT_EQ(blank.desktop, "GNOME");
  EXPECT_EQ(blank.blankSeconds, c.blank);
  EXPECT_EQ(blank.lockSeconds, c.lock);
  EXPECT_EQ(DefaultIdleSeconds(blank), c.idle);
}

INSTANTIATE_TEST_SUITE_P(
    DesktopBlank, Gnome,
    testing::Values(
        // GNOME's defaults: shield and lock at 5 minutes.
        GnomeCase{300, true, 0, 300, 300, 240}, GnomeCase{120, true, 0, 120, 120, 60},
        GnomeCase{900, false, 0, 900, std::nullopt, 840},
        GnomeCase{600, true, 1800, 600, 2400, 540},
        // Less than two minutes away: no lead is left, the plain 5 minutes.
        GnomeCase{119, true, 0, 119, 119, 300}, GnomeCase{60, false, 0, 60, std::nullopt, 300},
        // Never blanks (GNOME's "Never"): nothing comes first.
        GnomeCase{0, true, 0, std::nullopt, std::nullopt, 300},
        GnomeCase{4000000000u, true, 4000000000u, INT32_MAX, INT32_MAX, INT32_MAX - 60}));

struct KdeCase {
  std::optional<std::string> locker;
  std::optional<std::string> power;
  std::optional<int32_t> blank;
  std::optional<int32_t> lock;
  int32_t idle;
};

class Kde : public testing::TestWithParam<KdeCase> {};

TEST_P(Kde, BlankLockAndIdleTime) {
  const KdeCase& c = GetParam();
  const DesktopBlank blank = KdeBlank(c.locker, c.power);
  EXPECT_EQ(blank.desktop, "KDE Plasma");
  EXPECT_EQ(blank.blankSeconds, c.blank);
  EXPECT_EQ(blank.lockSeconds, c.lock);
  EXPECT_EQ(DefaultIdleSeconds(blank), c.idle);
}

// PowerDevil's file as Plasma 5.27 writes it at its first start.
const std::string kPowerDefaults =
    "[AC]\nicon=battery-charging\n\n[AC][DPMSControl]\nidleTime=600\nlockBeforeTurnOff=0\n\n"
    "[AC][DimDisplay]\nidleTime=300000\n\n[Battery][DPMSControl]\nidleTime=300\n";

INSTANTIATE_TEST_SUITE_P(
    DesktopBlank, Kde,
    testing::Values(
        // No files: the locker's defaults, a lock after 5 minutes.
        KdeCase{std::nullopt, std::nullopt, std::nullopt, 300, 240},
        KdeCase{std::nullopt, kPowerDefaults, 600, 300, 240},
        KdeCase{"[Daemon]\nTimeout=15\n", kPowerDefaults, 600, 900, 540},
        KdeCase{"[Daemon]\nAutolock=false\nTimeout=1\n", kPowerDefaults, 600, std::nullopt, 540},
        KdeCase{"[Daemon]\nAutolock=FALSE\n", "[AC][DimDisplay]\nidleTime=300000\n", std::nullopt,
                std::nullopt, 300},
        KdeCase{"[Daemon]\nAutolock=true\nTimeout=1\n", std::nullopt, std::nullopt, 60, 300},
        // What KConfig does not read as a value keeps its default.
        KdeCase{"[Daemon]\nAutolock=maybe\nTimeout=soon\n", "[AC][DPMSControl]\nidleTime=x\n",
                std::nullopt, 300, 240},
        KdeCase{"[Daemon]\nTimeout=0\n", "[AC][DPMSControl]\nidleTime=0\n", std::nullopt,
                std::nullopt, 300},
        // The battery's profile is not the one a desktop on the mains runs.
        KdeCase{"[Daemon]\nAutolock=false\n", "[Battery][DPMSControl]\nidleTime=300\n",
                std::nullopt, std::nullopt, 300}));

TEST(DesktopBlank, NoDesktopKnownIsFiveMinutes) {
  EXPECT_EQ(DefaultIdleSeconds(std::nullopt), 300);
}

}  // namespace
}  // namespace mirukiwa
