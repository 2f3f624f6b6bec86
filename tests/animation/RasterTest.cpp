// The raster operations: fills and AND/OR copies clipped on every side, with the padding of a
// strided picture left alone.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "PaddedPicture.h"
#include "Raster.h"

namespace mirukiwa {
namespace {

using test::PaddedPicture;

struct FillCase {
  const char* name;
  Rect area;
};

class FillAreaTest : public testing::TestWithParam<FillCase> {};

TEST_P(FillAreaTest, FillsExactlyThePartInsideThePicture) {
  const Rect a = GetParam().area;
  PaddedPicture p(10, 8);
  FillArea(p.View(), a, 0x00123456);
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      const bool inside = x >= a.left && x < a.right && y >= a.top && y < a.bottom;
      ASSERT_EQ(p.View().At(x, y), inside ? 0x00123456u : PaddedPicture::Start(x, y))
          << x << "," << y;
    }
  }
  p.ExpectPaddingKept();
}

INSTANTIATE_TEST_SUITE_P(
    Clipping, FillAreaTest,
    testing::Values(FillCase{"Inside", {2, 3, 6, 5}}, FillCase{"OverLeft", {-3, 1, 4, 7}},
                    FillCase{"OverRight", {7, 0, 15, 3}}, FillCase{"OverTop", {1, -4, 9, 2}},
                    FillCase{"OverBottom", {0, 6, 10, 20}},
                    FillCase{"WholePictureAndMore", {-100, -100, 100, 100}},
                    FillCase{"ExactlyThePicture", {0, 0, 10, 8}},
                    FillCase{"LeftOfIt", {-5, 0, 0, 8}}, FillCase{"RightOfIt", {10, 0, 12, 8}},
                    FillCase{"BelowIt", {0, 8, 10, 9}}, FillCase{"Empty", {3, 3, 3, 6}},
                    FillCase{"Inverted", {6, 5, 2, 1}},
                    FillCase{"ExtremeBounds", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CopyCase {
  const char* name;
  int32_t x, y;
  Rect from;
};

class CopyTest : public testing::TestWithParam<CopyCase> {};

// Each destination pixel that a source pixel of `from` (inside the source) lands on is combined
// with it; every other pixel keeps its value.
TEST_P(CopyTest, CombinesExactlyTheOverlap) {
  const CopyCase c = GetParam();
  std::vector<uint32_t> sourcePixels(6 * 5);
  for (size_t i = 0; i < sourcePixels.size(); ++i) sourcePixels[i] = 0x000F0F0Fu * uint32_t(i + 1);
  const ConstPixelView source(sourcePixels.data(), 6, 5, 6);

  for (const bool useAnd : {true, false}) {
    PaddedPicture p(10, 8);
    if (useAnd)
      CopyAnd(p.View(), c.x, c.y, source, c.from);
    else
      CopyOr(p.View(), c.x, c.y, source, c.from);
    for (int32_t y = 0; y < p.height; ++y) {
      for (int32_t x = 0; x < p.width; ++x) {
        const int64_t sx = int64_t(c.from.left) + x - c.x, sy = int64_t(c.from.top) + y - c.y;
        const bool covered = sx >= c.from.left && sx < c.from.right && sy >= c.from.top &&
                             sy < c.from.bottom && sx >= 0 && sx < 6 && sy >= 0 && sy < 5;
        uint32_t want = PaddedPicture::Start(x, y);
        if (covered) {
          const uint32_t s = source.At(int32_t(sx), int32_t(sy));
          want = useAnd ? want & s : want | s;
        }
        ASSERT_EQ(p.View().At(x, y), want) << (useAnd ? "AND " : "OR ") << x << "," << y;
      }
    }
    p.ExpectPaddingKept();
  }
}

INSTANTIATE_TEST_SUITE_P(Clipping, CopyTest,
                         testing::Values(CopyCase{"Inside", 2, 1, {0, 0, 6, 5}},
                                         CopyCase{"PartOfTheSource", 3, 2, {1, 2, 4, 5}},
                                         CopyCase{"OverLeft", -3, 2, {0, 0, 6, 5}},
                                         CopyCase{"OverRight", 7, 2, {0, 0, 6, 5}},
                                         CopyCase{"OverTop", 2, -4, {0, 0, 6, 5}},
                                         CopyCase{"OverBottom", 2, 6, {0, 0, 6, 5}},
                                         CopyCase{"OverACorner", -4, -3, {0, 0, 6, 5}},
                                         CopyCase{"SourceRectLeftOfTheSource", 2, 2, {-2, 0, 4, 5}},
                                         CopyCase{"SourceRectPastTheSource", 2, 2, {3, 3, 9, 9}},
                                         CopyCase{"WhollyLeft", -6, 2, {0, 0, 6, 5}},
                                         CopyCase{"WhollyRight", 10, 2, {0, 0, 6, 5}},
                                         CopyCase{"WhollyBelow", 2, 8, {0, 0, 6, 5}},
                                         CopyCase{"FarAway", INT32_MIN, INT32_MAX, {0, 0, 6, 5}},
                                         CopyCase{"EmptySourceRect", 2, 2, {4, 1, 4, 5}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mirukiwa
