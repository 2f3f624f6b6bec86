// Builds the sprite sheet from the text art: palette indices, the mask strip and the sprite
// strip, all from the same pictures.
#include "SpriteSheet.h"

#include <algorithm>

#include "SpriteArt.h"

namespace mirukiwa {

// The sheet is read straight from the art: one art cell per sheet cell, square cells of the
// same size, and one legend character per palette colour.
static_assert(ArtCells == CellCount, "one picture of art per cell of the sheet");
static_assert(ArtRows == CellSize, "the art's rows and columns are the cell's");
static_assert(ArtLegend.size() == std::tuple_size_v<decltype(Palette)>,
              "one legend character per palette colour");

const std::array<uint32_t, 16> Palette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

namespace {

constexpr uint32_t MaskOpaque = 0x000000;
constexpr uint32_t MaskClear = 0xFFFFFF;

void Build(SpriteSheet& sheet) {
  for (int32_t cell = 0; cell < CellCount; ++cell) {
    const std::string_view art = SpriteArt[static_cast<std::size_t>(cell)];
    for (int32_t y = 0; y < CellSize; ++y) {
      for (int32_t x = 0; x < CellSize; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * StripWidth + cell * CellSize + x;
        const char c = ArtPixel(art, x, y);
        if (c == ArtTransparent) {
          // Clear in the mask and black in the sprites: AND keeps the background, OR adds
          // nothing to it.
          sheet.indices[at] = -1;
          sheet.mask[at] = MaskClear;
          sheet.sprite[at] = 0;
        } else {
          const auto index = static_cast<int8_t>(ArtLegend.find(c));
          sheet.indices[at] = index;
          sheet.mask[at] = MaskOpaque;
          sheet.sprite[at] = Palette[static_cast<std::size_t>(index)];
        }
      }
    }
  }
}

}  // namespace

const SpriteSheet& TheSpriteSheet() {
  // Built in place: the sheet is too large to pass through the stack.
  static const SpriteSheet* const sheet = [] {
    static SpriteSheet built;
    Build(built);
    return &built;
  }();
  return *sheet;
}

std::array<int8_t, CellSize * CellSize> IconIndices() {
  constexpr int32_t IconCell = 11;
  const SpriteSheet& sheet = TheSpriteSheet();
  std::array<int8_t, CellSize * CellSize> icon{};
  for (int32_t y = 0; y < CellSize; ++y) {
    const auto* row = sheet.indices.data() + static_cast<std::size_t>(y) * StripWidth;
    std::copy_n(row + IconCell * CellSize, CellSize, icon.data() + y * CellSize);
  }
  return icon;
}

}  // namespace mirukiwa
