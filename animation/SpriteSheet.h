// The sprite sheet: fifteen 32 x 32 cells (the digits 0 to 9 and five craft) in the 16-colour
// palette, drawn as text art. The mask strip and the sprite strip are derived from the art, so
// every pixel outside a shape is white in the mask and black in the sprites by construction.
#pragma once

#include <array>
#include <cstdint>

#include "PixelView.h"

namespace mirukiwa {

inline constexpr int32_t CellSize = 32;
inline constexpr int32_t CellCount = 15;
inline constexpr int32_t StripWidth = CellSize * CellCount;  // 480

// The 16-colour palette, index to 0x00RRGGBB.
extern const std::array<uint32_t, 16> Palette;

struct SpriteSheet {
  // Palette index per pixel of the art, or -1 where transparent; 480 x 32, row by row.
  std::array<int8_t, StripWidth * CellSize> indices{};
  // 480 x 32 each, 0x00RRGGBB pixels.
  std::array<uint32_t, StripWidth * CellSize> mask{};
  std::array<uint32_t, StripWidth * CellSize> sprite{};
  ConstPixelView MaskStrip() const { return {mask.data(), StripWidth, CellSize, StripWidth}; }
  ConstPixelView SpriteStrip() const { return {sprite.data(), StripWidth, CellSize, StripWidth}; }
};

// Built from the art on first use.
const SpriteSheet& TheSpriteSheet();

// The program's icon: cell 11 (the green saucer) as 32 x 32 palette indices, transparent
// pixels as -1.
std::array<int8_t, CellSize * CellSize> IconIndices();

}  // namespace mirukiwa
