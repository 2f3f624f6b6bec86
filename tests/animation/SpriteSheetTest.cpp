// The sprite sheet: the mask rule, the opaque extents of the craft, the outline, and the
// colours each picture is described with.
#include <gtest/gtest.h>

#include <set>

#include "SpriteSheet.h"

namespace mirukiwa {
namespace {

int8_t Index(int32_t cell, int32_t x, int32_t y) {
  return TheSpriteSheet().indices[size_t(y) * StripWidth + size_t(cell) * CellSize + x];
}

// The drawing depends on it: black in the mask exactly where the art is opaque, and the
// sprite strip black wherever the mask is white.
TEST(SpriteSheet, MaskAndSpriteStripKeepTheMaskRule) {
  const SpriteSheet& sheet = TheSpriteSheet();
  for (int32_t y = 0; y < CellSize; ++y) {
    for (int32_t x = 0; x < StripWidth; ++x) {
      const int8_t index = sheet.indices[size_t(y) * StripWidth + x];
      const uint32_t mask = sheet.MaskStrip().At(x, y);
      const uint32_t sprite = sheet.SpriteStrip().At(x, y);
      ASSERT_GE(index, -1);
      ASSERT_LT(index, 16);
      if (index < 0) {
        ASSERT_EQ(mask, 0xFFFFFFu) << x << "," << y;
        ASSERT_EQ(sprite, 0u) << x << "," << y;
      } else {
        ASSERT_EQ(mask, 0u) << x << "," << y;
        ASSERT_EQ(sprite, Palette[size_t(index)]) << x << "," << y;
      }
    }
  }
}

struct Extent {
  int32_t cell, left, right, top, bottom;  // inclusive
};

class CraftExtents : public testing::TestWithParam<Extent> {};

TEST_P(CraftExtents, OpaqueAreaIsExactlyTheCraftsBox) {
  const Extent e = GetParam();
  Extent found{e.cell, CellSize, -1, CellSize, -1};
  for (int32_t y = 0; y < CellSize; ++y) {
    for (int32_t x = 0; x < CellSize; ++x) {
      if (Index(e.cell, x, y) < 0) continue;
      found.left = std::min(found.left, x), found.right = std::max(found.right, x);
      found.top = std::min(found.top, y), found.bottom = std::max(found.bottom, y);
    }
  }
  EXPECT_EQ(found.left, e.left);
  EXPECT_EQ(found.right, e.right);
  EXPECT_EQ(found.top, e.top);
  EXPECT_EQ(found.bottom, e.bottom);
}

INSTANTIATE_TEST_SUITE_P(Sheet, CraftExtents,
                         testing::Values(Extent{10, 0, 30, 2, 29}, Extent{11, 0, 31, 0, 21},
                                         Extent{12, 1, 30, 2, 28}, Extent{13, 1, 30, 10, 22},
                                         Extent{14, 1, 30, 8, 23}),
                         [](const auto& info) { return "Cell" + std::to_string(info.param.cell); });

// Every picture has its one-pixel black outline: an opaque pixel next to a transparent one, or
// at the cell's border, is black.
TEST(SpriteSheet, EveryShapeIsOutlinedInBlack) {
  for (int32_t cell = 0; cell < CellCount; ++cell) {
    for (int32_t y = 0; y < CellSize; ++y) {
      for (int32_t x = 0; x < CellSize; ++x) {
        if (Index(cell, x, y) < 0) continue;
        const auto clear = [&](int32_t nx, int32_t ny) {
          return nx < 0 || ny < 0 || nx >= CellSize || ny >= CellSize || Index(cell, nx, ny) < 0;
        };
        if (clear(x - 1, y) || clear(x + 1, y) || clear(x, y - 1) || clear(x, y + 1)) {
          EXPECT_EQ(Index(cell, x, y), 0) << "cell " << cell << " at " << x << "," << y;
        }
      }
    }
  }
}

std::set<int> ColoursOf(int32_t cell) {
  std::set<int> colours;
  for (int32_t y = 0; y < CellSize; ++y)
    for (int32_t x = 0; x < CellSize; ++x)
      if (Index(cell, x, y) >= 0) colours.insert(Index(cell, x, y));
  return colours;
}

enum : int {
  Black = 0,
  Navy = 4,
  Purple = 5,
  Red = 9,
  Lime = 10,
  Yellow = 11,
  Blue = 12,
  Aqua = 14,
  White = 15
};

TEST(SpriteSheet, DigitsAreYellowOnBlackOutlinesAndAllDifferent) {
  std::set<std::vector<int8_t>> pictures;
  for (int32_t cell = 0; cell < 10; ++cell) {
    EXPECT_EQ(ColoursOf(cell), (std::set<int>{Black, Yellow})) << "digit " << cell;
    std::vector<int8_t> picture;
    for (int32_t y = 0; y < CellSize; ++y)
      for (int32_t x = 0; x < CellSize; ++x) picture.push_back(Index(cell, x, y));
    pictures.insert(picture);
  }
  EXPECT_EQ(pictures.size(), 10u);
}

TEST(SpriteSheet, CraftCarryTheirColours) {
  const std::pair<int32_t, std::set<int>> craft[] = {
      {10, {Blue, Red, Yellow}}, {11, {Lime, Navy, White, Aqua}},  {12, {Aqua, Red}},
      {13, {Red, White}},        {14, {Red, White, Purple, Aqua}},
  };
  for (const auto& [cell, wanted] : craft) {
    const std::set<int> colours = ColoursOf(cell);
    for (const int colour : wanted) EXPECT_TRUE(colours.count(colour)) << cell << ": " << colour;
  }
}

TEST(SpriteSheet, IconIsTheGreenSaucer) {
  const auto icon = IconIndices();
  for (int32_t y = 0; y < CellSize; ++y)
    for (int32_t x = 0; x < CellSize; ++x)
      ASSERT_EQ(icon[size_t(y) * CellSize + x], Index(11, x, y));
}

}  // namespace
}  // namespace mirukiwa
