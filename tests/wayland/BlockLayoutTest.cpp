// The block rule: at a fractional scale every field pixel is a whole block of the scale rounded
// (half up) and the field is the physical size in whole blocks; at a whole-number buffer scale
// the field is the logical size. Physical sizes are odd, so that a block that does not fit
// whole shows.
#include <gtest/gtest.h>

#include "BlockLayout.h"

namespace mirukiwa {
namespace {

struct FractionalCase {
  int32_t scale120;
  int32_t physicalWidth;
  int32_t physicalHeight;
  int32_t block;
  int32_t fieldWidth;
  int32_t fieldHeight;
};

TEST(BlockLayout, FractionalScalesGiveWholeBlocksOfTheRoundedScale) {
  const FractionalCase cases[] = {
      {120, 1367, 769, 1, 1367, 769},  // 1
      {150, 1367, 769, 1, 1367, 769},  // 1.25
      {180, 1921, 1081, 2, 960, 540},  // 1.5, as the Windows saver at 150 %
      {180, 1919, 1079, 2, 959, 539},
      {210, 2241, 1261, 2, 1120, 630},  // 1.75
      {240, 2561, 1441, 2, 1280, 720},  // 2
      {300, 3201, 1801, 3, 1067, 600},  // 2.5 rounds up
      {360, 3841, 2161, 3, 1280, 720},  // 3
      // A sliver thinner than a block keeps one field pixel.
      {360, 1, 5, 3, 1, 1},
  };
  for (const FractionalCase& c : cases) {
    const BlockLayout layout = FractionalLayout(c.physicalWidth, c.physicalHeight, c.scale120);
    const BlockLayout expected{c.physicalWidth, c.physicalHeight, c.block, c.fieldWidth,
                               c.fieldHeight};
    EXPECT_EQ(layout, expected) << c.scale120 << "/120 at " << c.physicalWidth << "x"
                                << c.physicalHeight << ": block " << layout.block << ", field "
                                << layout.fieldWidth << "x" << layout.fieldHeight;
    // The blocks never reach past the buffer, and no whole block is left out.
    if (c.physicalWidth >= c.block) {
      EXPECT_LE(layout.fieldWidth * layout.block, layout.bufferWidth);
      EXPECT_LT(layout.bufferWidth - layout.fieldWidth * layout.block, layout.block);
      EXPECT_LT(layout.bufferHeight - layout.fieldHeight * layout.block, layout.block);
    }
  }
}

TEST(BlockLayout, PhysicalLengthRoundsHalfAwayFromZero) {
  struct LengthCase {
    int32_t logical;
    int32_t scale120;
    int32_t physical;
  } const cases[] = {
      {1280, 180, 1920}, {853, 180, 1280},  // 1279.5
      {1093, 150, 1366},                    // 1366.25
      {781, 210, 1367},                     // 1366.75
      {1, 150, 1},       {2731, 360, 8193}, {0, 180, 0},
  };
  for (const LengthCase& c : cases) {
    EXPECT_EQ(PhysicalLength(c.logical, c.scale120), c.physical)
        << c.logical << " at " << c.scale120 << "/120";
  }
}

TEST(BlockLayout, WholeScalesKeepTheLogicalField) {
  EXPECT_EQ(WholeScaleLayout(641, 481, 1), (BlockLayout{641, 481, 1, 641, 481}));
  EXPECT_EQ(WholeScaleLayout(2730, 2730, 3), (BlockLayout{8190, 8190, 3, 2730, 2730}));
  EXPECT_EQ(WholeScaleLayout(401, 301, 0), (BlockLayout{401, 301, 1, 401, 301}));
  // Far too large stays far too large rather than wrapping round to a size that fits.
  EXPECT_EQ(WholeScaleLayout(1 << 30, 3, 4).bufferWidth, INT32_MAX);
}

}  // namespace
}  // namespace mirukiwa
