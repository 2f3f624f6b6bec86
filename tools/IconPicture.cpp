// The saucer enlarged in whole blocks for the icon theme.
#include "IconPicture.h"

#include <stdexcept>

#include "SpriteSheet.h"

namespace mirukiwa {

OwnedPicture IconPicture(int32_t size) {
  if (size < CellSize || size % CellSize != 0) {
    throw std::invalid_argument("icon size: a whole multiple of 32");
  }
  const int32_t block = size / CellSize;
  const auto icon = IconIndices();
  OwnedPicture picture(size, size);
  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      const int8_t index = icon[static_cast<size_t>((y / block) * CellSize + x / block)];
      if (index >= 0) picture.View().At(x, y) = 0xFF000000u | Palette[static_cast<size_t>(index)];
    }
  }
  return picture;
}

}  // namespace mirukiwa
