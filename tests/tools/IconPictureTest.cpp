// The Linux icon theme's icon: through its RGBA PNG file, the Windows icon's saucer, each pixel a
// whole block of the size's factor, opaque in the palette's colour where the art is and fully
// transparent elsewhere.
#include <gtest/gtest.h>
#include <png.h>

#include <stdexcept>
#include <vector>

#include "IconPicture.h"
#include "PngFile.h"
#include "SpriteSheet.h"

namespace mirukiwa {
namespace {

// The file's pixels as 0xAARRGGBB.
std::vector<uint32_t> DecodeRgba(const std::vector<uint8_t>& png, int32_t size) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    ADD_FAILURE() << image.message;
    return {};
  }
  EXPECT_EQ(image.format, PNG_FORMAT_RGBA);
  EXPECT_EQ(image.width, uint32_t(size));
  EXPECT_EQ(image.height, uint32_t(size));
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    ADD_FAILURE() << image.message;
    return {};
  }
  std::vector<uint32_t> pixels(rgba.size() / 4);
  for (size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] =
        uint32_t(rgba[4 * i + 3]) << 24 | Rgb(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]);
  }
  return pixels;
}

TEST(IconPicture, EverySizeIsTheWindowsIconInWholeBlocks) {
  const auto icon = IconIndices();
  for (const int32_t size : {32, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const std::vector<uint32_t> pixels =
        DecodeRgba(PngBytes(IconPicture(size).View(), PngAlpha::TopByte), size);
    ASSERT_EQ(pixels.size(), size_t(size) * size);
    const int32_t block = size / CellSize;
    int32_t mismatches = 0;
    for (int32_t y = 0; y < size; ++y) {
      for (int32_t x = 0; x < size; ++x) {
        const int8_t index = icon[size_t((y / block) * CellSize + x / block)];
        const uint32_t want = index < 0 ? 0 : 0xFF000000u | Palette[size_t(index)];
        mismatches += pixels[size_t(y) * size + x] != want;
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(IconPicture, RefusesASizeThatIsNoWholeMultipleOfTheCell) {
  for (const int32_t size : {0, 16, 48, 100}) {
    EXPECT_THROW(IconPicture(size), std::invalid_argument) << size;
  }
}

}  // namespace
}  // namespace mirukiwa
