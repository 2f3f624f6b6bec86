// Writes the icon file: an icon directory with one entry, then a 4-bit device-independent
// bitmap of double height (the colour image, then the AND mask), rows bottom-up.
#include "IconFile.h"

#include "SpriteSheet.h"

namespace mirukiwa {
namespace {

constexpr uint32_t HeaderSize = 40;                // BITMAPINFOHEADER
constexpr uint32_t PaletteSize = 16 * 4;           // RGBQUAD each
constexpr uint32_t ColourRowBytes = CellSize / 2;  // two pixels a byte
constexpr uint32_t MaskRowBytes = CellSize / 8;    // one bit a pixel, 4-byte rows
constexpr uint32_t ImageBytes = (ColourRowBytes + MaskRowBytes) * CellSize;
constexpr uint32_t ImageOffset = 6 + 16;  // ICONDIR, one ICONDIRENTRY

struct Writer {
  std::vector<uint8_t>& out;
  void U8(uint32_t v) { out.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v) { U8(v), U8(v >> 8); }
  void U32(uint32_t v) { U16(v), U16(v >> 16); }
};

}  // namespace

std::vector<uint8_t> IconFileBytes() {
  const auto icon = IconIndices();
  std::vector<uint8_t> bytes;
  Writer w{bytes};

  w.U16(0), w.U16(1), w.U16(1);  // reserved, type icon, one image
  w.U8(CellSize), w.U8(CellSize), w.U8(16), w.U8(0);
  w.U16(1), w.U16(4);  // planes, bits per pixel
  w.U32(HeaderSize + PaletteSize + ImageBytes);
  w.U32(ImageOffset);

  w.U32(HeaderSize), w.U32(CellSize), w.U32(2 * CellSize);  // the height counts both images
  w.U16(1), w.U16(4), w.U32(0), w.U32(ImageBytes);
  w.U32(0), w.U32(0), w.U32(16), w.U32(0);
  for (const uint32_t rgb : Palette) w.U8(rgb), w.U8(rgb >> 8), w.U8(rgb >> 16), w.U8(0);

  // Transparent pixels are black in the colour image and set in the mask, the same rule as
  // the sprite strips.
  const auto index = [&](int32_t x, int32_t y) { return icon[y * CellSize + x]; };
  for (int32_t y = CellSize - 1; y >= 0; --y) {
    for (int32_t x = 0; x < CellSize; x += 2) {
      const auto nibble = [&](int32_t px) {
        return index(px, y) < 0 ? 0u : uint32_t(index(px, y));
      };
      w.U8(nibble(x) << 4 | nibble(x + 1));
    }
  }
  for (int32_t y = CellSize - 1; y >= 0; --y) {
    for (int32_t x = 0; x < CellSize; x += 8) {
      uint32_t bits = 0;
      for (int32_t b = 0; b < 8; ++b) bits |= (index(x + b, y) < 0 ? 1u : 0u) << (7 - b);
      w.U8(bits);
    }
  }
  return bytes;
}

}  // namespace mirukiwa
