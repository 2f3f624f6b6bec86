// The nearest-neighbour enlargement: blocks of the source pixel, clipped to the
// destination, for whole factors and for factors that do nothing, with the bits asked for set
// in every pixel written (the opaque byte of a Wayland buffer).
#include <gtest/gtest.h>

#include <vector>

#include "PaddedPicture.h"
#include "ScaleNearest.h"

namespace mirukiwa {
namespace {

using test::PaddedPicture;

struct ScaleCase {
  const char* name;
  int32_t sourceWidth, sourceHeight, width, height, factor;
  uint32_t set = 0;
};

class ScaleNearestTest : public testing::TestWithParam<ScaleCase> {};

// Each destination pixel within the enlarged source is the source pixel it falls in; the rest
// of the destination and its padding are untouched.
TEST_P(ScaleNearestTest, BlocksOfTheSourcePixel) {
  const ScaleCase c = GetParam();
  std::vector<uint32_t> sourcePixels(size_t(c.sourceWidth + 1) * c.sourceHeight + 1);
  for (size_t i = 0; i < sourcePixels.size(); ++i) sourcePixels[i] = uint32_t(i * 2654435761u);
  const ConstPixelView source(sourcePixels.data(), c.sourceWidth, c.sourceHeight,
                              c.sourceWidth + 1);
  PaddedPicture p(c.width, c.height);
  ScaleNearest(source, p.View(), c.factor, c.set);
  for (int32_t y = 0; y < c.height; ++y) {
    for (int32_t x = 0; x < c.width; ++x) {
      const bool inside =
          c.factor >= 1 && x < c.sourceWidth * c.factor && y < c.sourceHeight * c.factor;
      const uint32_t want =
          inside ? source.At(x / c.factor, y / c.factor) | c.set : PaddedPicture::Start(x, y);
      ASSERT_EQ(p.View().At(x, y), want) << x << "," << y;
    }
  }
  p.ExpectPaddingKept();
}

INSTANTIATE_TEST_SUITE_P(Factors, ScaleNearestTest,
                         testing::Values(ScaleCase{"TwiceExactly", 5, 4, 10, 8, 2},
                                         ScaleCase{"TwiceIntoAnOddSmallerPicture", 5, 4, 7, 5, 2},
                                         ScaleCase{"TwiceIntoALargerPicture", 3, 2, 10, 8, 2},
                                         ScaleCase{"ThreeTimesCutOff", 4, 3, 10, 8, 3},
                                         ScaleCase{"Once", 6, 5, 10, 8, 1},
                                         ScaleCase{"Zero", 5, 4, 10, 8, 0},
                                         ScaleCase{"Negative", 5, 4, 10, 8, -2},
                                         ScaleCase{"EmptySource", 0, 0, 10, 8, 2},
                                         ScaleCase{"OpaqueOnce", 6, 5, 10, 8, 1, 0xFF000000},
                                         ScaleCase{"OpaqueTwiceOdd", 5, 4, 7, 5, 2, 0xFF000000},
                                         ScaleCase{"OpaqueThreeTimes", 4, 3, 10, 8, 3, 0xFF000000},
                                         ScaleCase{"OpaqueZero", 5, 4, 10, 8, 0, 0xFF000000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mirukiwa
