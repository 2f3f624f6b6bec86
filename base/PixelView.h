// Rectangles and views of pixels owned elsewhere: the types that the animation, the window
// layer and the saver share. Pixels are 32-bit values 0x00RRGGBB, the layout of a top-down
// 32-bit Windows DIB section, so the saver window hands its DIB bits straight to the flock.
#pragma once

#include <cstdint>

namespace mirukiwa {

// (left, top)-(right, bottom), right and bottom exclusive.
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// A view of pixels owned elsewhere; stride is in pixels, not bytes.
struct PixelView {
  uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  uint32_t& At(int32_t x, int32_t y) const { return pixels[static_cast<intptr_t>(y) * stride + x]; }
  uint32_t* Row(int32_t y) const { return pixels + static_cast<intptr_t>(y) * stride; }
};

struct ConstPixelView {
  const uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  ConstPixelView() = default;
  ConstPixelView(const uint32_t* p, int32_t w, int32_t h, int32_t s)
      : pixels(p), width(w), height(h), stride(s) {}
  ConstPixelView(PixelView v)
      : pixels(v.pixels), width(v.width), height(v.height), stride(v.stride) {}
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<intptr_t>(y) * stride + x]; }
  const uint32_t* Row(int32_t y) const { return pixels + static_cast<intptr_t>(y) * stride; }
};

constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) {
  return ((red & 0xFF) << 16) | ((green & 0xFF) << 8) | (blue & 0xFF);
}

// The part the two rectangles share; empty (left >= right or top >= bottom) when none.
constexpr Rect Intersect(Rect a, Rect b) {
  return {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
          a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}
constexpr bool IsEmpty(Rect r) {
  return r.left >= r.right || r.top >= r.bottom;
}

}  // namespace mirukiwa
