// The decimal and hexadecimal texts of integers, checked against the standard library's
// conversions over the ends of their ranges and the digit-count boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "NumberText.h"

namespace mirukiwa {
namespace {

TEST(NumberText, DecimalLikeTheStandardLibrary) {
  constexpr int64_t Cases[] = {0,
                               1,
                               -1,
                               9,
                               10,
                               -10,
                               99,
                               100,
                               200,
                               -200,
                               999999999,
                               1000000000,
                               std::numeric_limits<int32_t>::max(),
                               std::numeric_limits<int32_t>::min(),
                               int64_t{std::numeric_limits<int32_t>::max()} + 1,
                               std::numeric_limits<int64_t>::max(),
                               std::numeric_limits<int64_t>::min() + 1,
                               std::numeric_limits<int64_t>::min()};
  for (const int64_t value : Cases) EXPECT_EQ(DecimalText(value), std::to_wstring(value));
}

TEST(NumberText, HexLikePrintf) {
  struct Case {
    uint64_t value;
    int minimumDigits;
  };
  constexpr Case Cases[] = {{0, 8},
                            {0x1A2B, 8},
                            {0xABCDEF12, 8},
                            {0x123456789, 8},
                            {0xFFFFFFFFFFFFFFFF, 8},
                            {0x8000000000000000, 8},
                            {0, 1},
                            {0, 0},
                            {0xF, 0},
                            {0x10, 1},
                            {0x5, 16},
                            {0xABC, 3},
                            {0xABC, 2},
                            {0x5, 20}};
  for (const Case& c : Cases) {
    char expected[40];
    std::snprintf(expected, sizeof expected, "%0*" PRIX64, std::clamp(c.minimumDigits, 1, 16),
                  c.value);
    const std::string narrow(expected);
    EXPECT_EQ(HexText(c.value, c.minimumDigits), std::wstring(narrow.begin(), narrow.end()))
        << expected;
  }
}

}  // namespace
}  // namespace mirukiwa
