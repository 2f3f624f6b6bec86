// The frame picture's raster operations. Every operation clips first and then runs plain row
// loops over contiguous pixels, which the compiler turns into wide stores.
#include "Raster.h"

#include <algorithm>
#include <cstddef>

namespace mirukiwa {
namespace {

// A w x h block of pixels: destination corner, source corner.
struct Block {
  int32_t x = 0;
  int32_t y = 0;
  int32_t sourceX = 0;
  int32_t sourceY = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Clips `from` to the source and the block placed at (x, y) to the picture. The arithmetic is
// 64-bit so that positions near the ends of the 32-bit range cannot overflow.
bool ClipCopy(PixelView picture, int64_t x, int64_t y, ConstPixelView source, Rect from,
              Block& block) {
  int64_t left = from.left, top = from.top, right = from.right, bottom = from.bottom;
  if (left < 0) x -= left, left = 0;
  if (top < 0) y -= top, top = 0;
  right = std::min<int64_t>(right, source.width);
  bottom = std::min<int64_t>(bottom, source.height);
  if (x < 0) left -= x, x = 0;
  if (y < 0) top -= y, y = 0;
  const int64_t width = std::min(right - left, picture.width - x);
  const int64_t height = std::min(bottom - top, picture.height - y);
  if (width <= 0 || height <= 0) return false;
  block = {static_cast<int32_t>(x),   static_cast<int32_t>(y),     static_cast<int32_t>(left),
           static_cast<int32_t>(top), static_cast<int32_t>(width), static_cast<int32_t>(height)};
  return true;
}

template <typename Combine>
void CopyWith(PixelView picture, int32_t x, int32_t y, ConstPixelView source, Rect from,
              Combine combine) {
  Block b;
  if (!ClipCopy(picture, x, y, source, from, b)) return;
  for (int32_t row = 0; row < b.height; ++row) {
    uint32_t* out = picture.Row(b.y + row) + b.x;
    const uint32_t* in = source.Row(b.sourceY + row) + b.sourceX;
    for (int32_t i = 0; i < b.width; ++i) out[i] = combine(out[i], in[i]);
  }
}

}  // namespace

void FillArea(PixelView picture, Rect area, uint32_t colour) {
  const int32_t left = std::max(area.left, 0);
  const int32_t top = std::max(area.top, 0);
  const int32_t right = std::min(area.right, picture.width);
  const int32_t bottom = std::min(area.bottom, picture.height);
  if (left >= right || top >= bottom) return;
  const int32_t width = right - left;
  if (width == picture.stride) {
    // Whole rows without padding: one run over the memory.
    std::fill_n(picture.Row(top), static_cast<std::ptrdiff_t>(width) * (bottom - top), colour);
    return;
  }
  for (int32_t y = top; y < bottom; ++y) std::fill_n(picture.Row(y) + left, width, colour);
}

void CopyAnd(PixelView picture, int32_t x, int32_t y, ConstPixelView source, Rect from) {
  CopyWith(picture, x, y, source, from, [](uint32_t d, uint32_t s) { return d & s; });
}

void CopyOr(PixelView picture, int32_t x, int32_t y, ConstPixelView source, Rect from) {
  CopyWith(picture, x, y, source, from, [](uint32_t d, uint32_t s) { return d | s; });
}

}  // namespace mirukiwa
