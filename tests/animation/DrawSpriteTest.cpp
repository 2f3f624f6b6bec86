// The masked drawing of one sprite: the background shows around the shape, the shape shows in
// its own colours with its outline, and the picture's edges clip it.
#include <gtest/gtest.h>

#include <vector>

#include "Flock.h"
#include "ReferenceFlock.h"
#include "SpriteSheet.h"

namespace mirukiwa {
namespace {

constexpr int32_t W = 44, H = 40;

// A background in which every pixel differs, none of them a palette colour by design.
std::vector<uint32_t> Background() {
  std::vector<uint32_t> p(size_t(W) * H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      p[size_t(y) * W + x] = Rgb(x * 5 + 3, y * 6 + 1, (x + y) * 3 + 2);
  return p;
}

PixelView View(std::vector<uint32_t>& p) {
  return {p.data(), W, H, W};
}

TEST(DrawSprite, ShowsTheSpriteInsideItsMaskAndTheBackgroundAround) {
  for (int32_t cell = 0; cell < CellCount; ++cell) {
    std::vector<uint32_t> picture = Background(), want = Background();
    DrawSprite(View(picture), 5, 3, cell);
    test::ReferenceFlock::Paint(want, W, H, 5, 3, cell);
    ASSERT_EQ(picture, want) << "cell " << cell;
  }
}

TEST(DrawSprite, AtMinusTenShowsOnlyTheRightTwentyTwoColumns) {
  std::vector<uint32_t> picture = Background();
  const std::vector<uint32_t> background = Background();
  DrawSprite(View(picture), -10, 4, 12);
  const SpriteSheet& sheet = TheSpriteSheet();
  for (int32_t y = 0; y < H; ++y) {
    for (int32_t x = 0; x < W; ++x) {
      uint32_t want = background[size_t(y) * W + x];
      if (x < 22 && y >= 4 && y < 36) {
        const int8_t index = sheet.indices[size_t(y - 4) * StripWidth + 12 * 32 + x + 10];
        if (index >= 0) want = Palette[size_t(index)];
      }
      ASSERT_EQ(picture[size_t(y) * W + x], want) << x << "," << y;
    }
  }
}

struct Place {
  const char* name;
  int32_t x, y;
};

class DrawSpriteClipping : public testing::TestWithParam<Place> {};

TEST_P(DrawSpriteClipping, ClipsOnEverySide) {
  const Place at = GetParam();
  for (const int32_t cell : {10, 11, 14}) {
    std::vector<uint32_t> picture = Background(), want = Background();
    DrawSprite(View(picture), at.x, at.y, cell);
    test::ReferenceFlock::Paint(want, W, H, at.x, at.y, cell);
    ASSERT_EQ(picture, want) << "cell " << cell;
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, DrawSpriteClipping,
                         testing::Values(Place{"Left", -10, 4}, Place{"Right", W - 7, 4},
                                         Place{"Top", 4, -25}, Place{"Bottom", 4, H - 2},
                                         Place{"TopLeftCorner", -31, -31},
                                         Place{"BottomRightCorner", W - 1, H - 1},
                                         Place{"WhollyLeft", -32, 4}, Place{"WhollyRight", W, 4},
                                         Place{"WhollyAbove", 4, -32}, Place{"WhollyBelow", 4, H}),
                         [](const auto& info) { return std::string(info.param.name); });

// The mask blackens the whole shape before the colours go in, so a later UFO shows its own
// outline over an earlier one.
TEST(DrawSprite, LaterSpriteShowsItsOutlineOverAnEarlierOne) {
  std::vector<uint32_t> picture = Background(), want = Background();
  DrawSprite(View(picture), 6, 4, 13);
  DrawSprite(View(picture), 9, 0, 11);
  test::ReferenceFlock::Paint(want, W, H, 6, 4, 13);
  test::ReferenceFlock::Paint(want, W, H, 9, 0, 11);
  ASSERT_EQ(picture, want);

  // And there is such a place: the saucer's outline crosses the red ellipse.
  const SpriteSheet& sheet = TheSpriteSheet();
  int outlineOverRed = 0;
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 32; ++x) {
      const int32_t ex = x + 9 - 6, ey = y - 4;  // the same pixel within the ellipse's cell
      if (ex < 0 || ey < 0 || ex >= 32 || ey >= 32) continue;
      const int8_t saucer = sheet.indices[size_t(y) * StripWidth + 11 * 32 + x];
      const int8_t ellipse = sheet.indices[size_t(ey) * StripWidth + 13 * 32 + ex];
      if (saucer == 0 && ellipse > 0) {
        ++outlineOverRed;
        EXPECT_EQ(picture[size_t(y) * W + x + 9], 0u);
      }
    }
  }
  EXPECT_GT(outlineOverRed, 0);
}

TEST(DrawSprite, CellOutsideTheSheetDrawsNothing) {
  std::vector<uint32_t> picture = Background();
  for (const int32_t cell : {-1, 15, 1000}) DrawSprite(View(picture), 5, 5, cell);
  EXPECT_EQ(picture, Background());
}

}  // namespace
}  // namespace mirukiwa
