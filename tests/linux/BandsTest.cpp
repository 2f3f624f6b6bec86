// A large part of a frame in bands: every row once, top to bottom, no band past the budget
// (but at least a row), and an ending signal that stops the bands and stays for the loop.
#include <gtest/gtest.h>
#include <signal.h>

#include <vector>

#include "Bands.h"
#include "HackLoop.h"

namespace mirukiwa {
namespace {

struct BandCase {
  const char* name;
  Rect area;
  int64_t rowBytes;
  int32_t bands;
};

void PrintTo(const BandCase& c, std::ostream* out) {
  *out << c.name;
}

class Bands : public testing::TestWithParam<BandCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(CatchEndingSignals()); }
};

TEST_P(Bands, CoverEveryRowOnceWithinTheBudget) {
  const BandCase& c = GetParam();
  std::vector<Rect> bands;
  EXPECT_TRUE(PresentInBands(c.area, c.rowBytes, [&](Rect band) { bands.push_back(band); }));
  ASSERT_EQ(static_cast<int32_t>(bands.size()), c.bands);
  int32_t next = c.area.top;
  for (const Rect& band : bands) {
    EXPECT_EQ(band.left, c.area.left);
    EXPECT_EQ(band.right, c.area.right);
    EXPECT_EQ(band.top, next);
    EXPECT_GT(band.bottom, band.top);
    if (band.bottom - band.top > 1) {
      EXPECT_LE((band.bottom - band.top) * c.rowBytes, BandBytes);
    }
    next = band.bottom;
  }
  EXPECT_EQ(next, c.area.bottom);
}

INSTANTIATE_TEST_SUITE_P(Table, Bands,
                         testing::Values(
                             // A sprite's place: one band.
                             BandCase{"sprite", {100, 200, 132, 232}, 32 * 4, 1},
                             // An 8K picture of 16 bits: 7680 * 2 bytes a row, 34 rows a band.
                             BandCase{"8K 16 bits", {0, 0, 7680, 4320}, 7680 * 2, 128},
                             // A field enlarged by 3 into an 8K buffer: each field row is three
                             // rows of 7680 pixels, 5 field rows a band.
                             BandCase{"8K at block 3", {0, 0, 2560, 1440}, 2560 * 9 * 4, 288},
                             // A row above the budget is a band of its own.
                             BandCase{"huge rows", {0, 10, 1, 13}, BandBytes * 2, 3},
                             BandCase{"budget exactly", {0, 0, 1, 4}, BandBytes / 2, 2}),
                         [](const testing::TestParamInfo<BandCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST_F(Bands, AnEndingSignalStopsThemAndStaysForTheLoop) {
  int calls = 0;
  const Rect area{0, 0, 7680, 4320};
  EXPECT_FALSE(EndingSignalPending());
  EXPECT_FALSE(PresentInBands(area, 7680 * 4, [&](Rect) {
    if (++calls == 3) raise(SIGTERM);
  }));
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(EndingSignalPending());
  // Already pending: nothing is done.
  EXPECT_FALSE(PresentInBands(area, 7680 * 4, [&](Rect) { ++calls; }));
  EXPECT_EQ(calls, 3);
  // The loop takes it and ends at once.
  LoopHooks hooks;
  EXPECT_EQ(RunLoop(hooks), LoopEnd::Signal);
  EXPECT_FALSE(EndingSignalPending());
}

}  // namespace
}  // namespace mirukiwa
