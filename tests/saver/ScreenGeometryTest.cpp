// The span of the monitors, the integer scale and the field at a scale, from tables of layouts,
// resolutions and screen sizes.
#include <gtest/gtest.h>

#include "ScreenGeometry.h"

namespace mirukiwa {
namespace {

struct LayoutCase {
  const char* name;
  std::vector<Rect> monitors;
  std::optional<Rect> span;
};

TEST(ScreenGeometry, SpanningRect) {
  const LayoutCase cases[] = {
      {"no monitor", {}, std::nullopt},
      {"one monitor", {{0, 0, 1920, 1080}}, std::nullopt},
      {"mirrored", {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}, std::nullopt},
      {"a smaller monitor inside the primary's area",
       {{0, 0, 1920, 1080}, {0, 0, 1280, 720}},
       std::nullopt},
      {"side by side", {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}, Rect{0, 0, 3840, 1080}},
      {"second on the left, negative coordinates",
       {{0, 0, 1920, 1080}, {-1280, 0, 0, 1024}},
       Rect{-1280, 0, 1920, 1080}},
      {"stacked above", {{0, 0, 1920, 1080}, {0, -1200, 1920, 0}}, Rect{0, -1200, 1920, 1080}},
      {"different heights, offset",
       {{0, 0, 2560, 1440}, {2560, 360, 4480, 1440}},
       Rect{0, 0, 4480, 1440}},
      {"three in an L",
       {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}, {0, 1080, 1920, 2160}},
       Rect{0, 0, 3840, 2160}},
      {"an empty monitor is ignored", {{0, 0, 1920, 1080}, {5000, 5000, 5000, 5000}}, std::nullopt},
  };
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(SpanningRect(c.monitors), c.span) << c.name;
  }
}

TEST(ScreenGeometry, IntegerScale) {
  const std::pair<uint32_t, int32_t> cases[] = {
      {0, 1},   {72, 1},  {96, 1},  {120, 1}, {143, 1}, {144, 2},
      {168, 2}, {192, 2}, {239, 2}, {240, 3}, {288, 3}, {384, 4},
  };
  for (const auto& [dpi, scale] : cases) EXPECT_EQ(IntegerScale(dpi), scale) << dpi;
}

struct FieldCase {
  int32_t client, scale, field;
};

// The enlarged field covers the client area, and no whole field pixel lies outside it: no
// strip of the window's own colour at the right or the bottom edge, whatever the size.
TEST(ScreenGeometry, FieldExtentCoversTheClientAreaAtEveryScale) {
  const FieldCase cases[] = {
      {1920, 1, 1920},
      {1081, 1, 1081},
      {1, 1, 1},
      {0, 1, 0},
      {3840, 2, 1920},
      {2160, 2, 1080},
      {1921, 2, 961},
      {1081, 2, 541},
      {1366, 3, 456},
      {768, 3, 256},
      {1367, 3, 456},
      {1, 3, 1},
      {0, 2, 0},
      {2, 3, 1},
      {2881, 4, 721},
      {152, 0, 152},
      {112, -2, 112},
      {INT32_MAX, 1, INT32_MAX},
      {INT32_MAX, 2, 1073741824},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.client << " at scale " << c.scale);
    const int32_t field = FieldExtent(c.client, c.scale);
    EXPECT_EQ(field, c.field);
    const int64_t scale = std::max(c.scale, 1);
    EXPECT_GE(field * scale, c.client) << "a strip is left uncovered";
    if (field > 0) {
      EXPECT_LT((field - 1) * scale, c.client) << "a whole field pixel lies outside";
    }
  }
}

}  // namespace
}  // namespace mirukiwa
