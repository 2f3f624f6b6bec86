// An independent model of the flock for the tests: the motion written out again from the rules
// of the frame step, and frames composed pixel by pixel from the sheet's palette indices rather
// than through the mask and sprite strips. Only the generator is shared, since any uniform
// generator serves and the model must draw the same numbers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Flock.h"
#include "SpriteSheet.h"

namespace mirukiwa::test {

struct ModelUfo {
  int32_t x, y, cell, dx, dy;
};

struct ReferenceFlock {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<ModelUfo> ufos;
  int32_t red = 0, green = 0, blue = 0;  // unbounded; a frame uses the low byte
  std::vector<uint32_t> frame;           // width x height, the last frame composed

  ReferenceFlock(int32_t w, int32_t h, int32_t count, uint32_t seed) : width(w), height(h) {
    RandomSource random(seed);
    for (int32_t i = 1; i <= std::min(count, 10); ++i) {
      ModelUfo u{};
      u.x = random.Rand(w);
      u.y = random.Rand(h);
      u.cell = 10 + i % 5;
      u.dx = random.Rand(16) * 2 - 15;
      u.dy = random.Rand(8) * 2 - 7;
      ufos.push_back(u);
    }
  }

  uint32_t Background() const {
    return uint32_t(red & 0xFF) << 16 | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF);
  }

  void Step(uint32_t clock) {
    frame.assign(static_cast<size_t>(width) * height, Background());
    RandomSource random(clock);
    for (size_t k = 0; k < ufos.size(); ++k) {
      ModelUfo& u = ufos[k];
      const auto i = static_cast<int32_t>(k + 1);
      const int32_t jx = i * (random.Rand(10) * 2 - 9);
      const int32_t jy = i * (random.Rand(4) * 2 - 3);
      u.x = u.x + u.dx + jx;
      if (u.x < 0) u.x = -u.x, u.dx = -u.dx, red += 8;
      if (u.x > width - 32) u.x = 2 * width - 64 - u.x, u.dx = -u.dx, green += 8;
      u.y = u.y + u.dy + jy;
      if (u.y < 0) u.y = -u.y, u.dy = -u.dy, blue += 4;
      if (u.y > height - 32) u.y = 2 * height - 64 - u.y, u.dy = -u.dy, blue += 4;
      Paint(frame, width, height, u.x, u.y, u.cell);
    }
  }

  // The cell's opaque pixels in their palette colours; the rest of the picture untouched.
  static void Paint(std::vector<uint32_t>& picture, int32_t w, int32_t h, int32_t x, int32_t y,
                    int32_t cell) {
    const SpriteSheet& sheet = TheSpriteSheet();
    for (int32_t cy = 0; cy < 32; ++cy) {
      for (int32_t cx = 0; cx < 32; ++cx) {
        const int64_t px = int64_t(x) + cx, py = int64_t(y) + cy;
        if (px < 0 || py < 0 || px >= w || py >= h) continue;
        const int8_t index = sheet.indices[size_t(cy) * StripWidth + size_t(cell) * 32 + cx];
        if (index >= 0) picture[size_t(py) * w + size_t(px)] = Palette[size_t(index)];
      }
    }
  }
};

}  // namespace mirukiwa::test
