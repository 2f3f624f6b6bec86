// Writes through libpng's simplified interface, which reports failures in the image structure
// instead of jumping out of the caller.
#include "PngFile.h"

#include <png.h>

#include <stdexcept>
#include <string>

namespace mirukiwa {

std::vector<uint8_t> PngBytes(ConstPixelView picture, PngAlpha alpha) {
  const bool withAlpha = alpha == PngAlpha::TopByte;
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(picture.width) * picture.height * (withAlpha ? 4 : 3));
  for (int32_t y = 0; y < picture.height; ++y) {
    for (const uint32_t* p = picture.Row(y); p != picture.Row(y) + picture.width; ++p) {
      rgb.push_back(static_cast<uint8_t>(*p >> 16));
      rgb.push_back(static_cast<uint8_t>(*p >> 8));
      rgb.push_back(static_cast<uint8_t>(*p));
      if (withAlpha) rgb.push_back(static_cast<uint8_t>(*p >> 24));
    }
  }

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  // The first call measures, the second writes; each frees what libpng held before returning.
  png_alloc_size_t size = 0;
  std::vector<uint8_t> png;
  const auto write = [&](void* to) {
    return png_image_write_to_memory(&image, to, &size, 0, rgb.data(), 0, nullptr) != 0;
  };
  if (!write(nullptr) || (png.resize(size), !write(png.data()))) {
    throw std::runtime_error(std::string("PNG: ") + image.message);
  }
  png.resize(size);
  return png;
}

}  // namespace mirukiwa
