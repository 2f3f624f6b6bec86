// The committed icon is the one the art gives, and its bytes read back as the art.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "IconFile.h"
#include "SpriteSheet.h"

namespace mirukiwa {
namespace {

TEST(IconFile, CommittedIconIsTheOneTheArtGives) {
  std::ifstream file(MIRUKIWA_SOURCE_DIR "/main/Mirukiwa.ico", std::ios::binary);
  ASSERT_TRUE(file) << "main/Mirukiwa.ico; rewrite it with: sprite_art icon main/Mirukiwa.ico";
  const std::vector<uint8_t> committed{std::istreambuf_iterator<char>(file), {}};
  EXPECT_EQ(committed, IconFileBytes())
      << "the art changed; rewrite it with: sprite_art icon main/Mirukiwa.ico";
}

// Read back the way a system reads an icon: directory, header, palette, colour rows and mask
// rows bottom-up.
TEST(IconFile, DecodesToTheSaucer) {
  const std::vector<uint8_t> b = IconFileBytes();
  const auto u16 = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8); };
  const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  ASSERT_EQ(b.size(), 6u + 16 + 40 + 64 + 512 + 128);
  EXPECT_EQ(u16(2), 1u);  // icon
  EXPECT_EQ(u16(4), 1u);  // one image
  EXPECT_EQ(b[6], 32);
  EXPECT_EQ(b[7], 32);
  EXPECT_EQ(b[8], 16);
  EXPECT_EQ(u32(14), b.size() - 22);
  const size_t image = u32(18);
  EXPECT_EQ(u32(image + 4), 32u);
  EXPECT_EQ(u32(image + 8), 64u);
  EXPECT_EQ(u16(image + 14), 4u);
  for (size_t i = 0; i < 16; ++i) {
    const size_t at = image + 40 + 4 * i;
    EXPECT_EQ(uint32_t(b[at + 2] << 16 | b[at + 1] << 8 | b[at]), Palette[i]);
  }
  const size_t colours = image + 40 + 64, mask = colours + 512;
  const auto icon = IconIndices();
  for (int32_t y = 0; y < 32; ++y) {
    const size_t row = size_t(31 - y);
    for (int32_t x = 0; x < 32; ++x) {
      const uint32_t nibble = (b[colours + row * 16 + size_t(x) / 2] >> (x % 2 ? 0 : 4)) & 15;
      const bool clear = (b[mask + row * 4 + size_t(x) / 8] >> (7 - x % 8)) & 1;
      const int8_t want = icon[size_t(y) * 32 + x];
      ASSERT_EQ(clear, want < 0) << x << "," << y;
      ASSERT_EQ(nibble, want < 0 ? 0u : uint32_t(want)) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace mirukiwa
