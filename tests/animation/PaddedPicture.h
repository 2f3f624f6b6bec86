// A picture for the tests of the raster operations: its rows are longer than its width, every
// pixel starts with a value of its own and the padding is marked, so that a write to the wrong
// pixel or past a row's end shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PixelView.h"

namespace mirukiwa::test {

constexpr uint32_t Padding = 0xDEADBEEF;

struct PaddedPicture {
  int32_t width, height, stride;
  std::vector<uint32_t> pixels;
  PaddedPicture(int32_t w, int32_t h) : width(w), height(h), stride(w + 3) {
    pixels.assign(static_cast<size_t>(stride) * h, Padding);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) View().At(x, y) = Start(x, y);
  }
  PixelView View() { return {pixels.data(), width, height, stride}; }
  static uint32_t Start(int32_t x, int32_t y) {
    return 0x00F0A050u ^ uint32_t(x * 0x1307 + y * 0x210B);
  }
  void ExpectPaddingKept() const {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = width; x < stride; ++x) ASSERT_EQ(pixels[size_t(y) * stride + x], Padding);
  }
};

}  // namespace mirukiwa::test
