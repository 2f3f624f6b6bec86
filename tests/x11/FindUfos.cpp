// Finds the sprite sheet's craft on the screen: every place where one of cells 10 to 14 shows
// whole, each of its opaque pixels in the sheet's colour, whatever the background. For the
// tests that cannot fix the hack's seed (under the real XScreenSaver daemon).
//
//   find_ufos [MINIMUM]     (DISPLAY names the screen; 1 by default)
//
// Prints the craft found ("cell 11 at 320,200") and exits 0 when at least MINIMUM are whole
// on the screen, 1 otherwise.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "SpriteSheet.h"

namespace {

using namespace mirukiwa;

struct OpaquePixel {
  int32_t x, y;
  uint32_t colour;
};

// The cell's opaque pixels, a coloured (not black) one first: most places fail on it at once.
std::vector<OpaquePixel> Shape(int32_t cell) {
  const SpriteSheet& sheet = TheSpriteSheet();
  std::vector<OpaquePixel> shape;
  for (int32_t y = 0; y < CellSize; ++y) {
    for (int32_t x = 0; x < CellSize; ++x) {
      const int8_t index = sheet.indices[size_t(y) * StripWidth + size_t(cell * CellSize + x)];
      if (index < 0) continue;
      shape.push_back({x, y, Palette[size_t(index)]});
      if (index != 0 && shape.front().colour == 0) std::swap(shape.front(), shape.back());
    }
  }
  return shape;
}

}  // namespace

int main(int argc, char** argv) {
  const int minimum = argc > 1 ? std::atoi(argv[1]) : 1;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "find_ufos: cannot open the display\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  XWindowAttributes size{};
  XGetWindowAttributes(display, root, &size);
  XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(size.width),
                            static_cast<unsigned>(size.height), AllPlanes, ZPixmap);
  if (!image || image->bits_per_pixel != 32) {
    std::fprintf(stderr, "find_ufos: needs a 24-bit screen\n");
    return 2;
  }
  const auto at = [image](int32_t x, int32_t y) {
    return static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
  };
  int found = 0;
  for (int32_t cell = 10; cell < CellCount; ++cell) {
    const std::vector<OpaquePixel> shape = Shape(cell);
    for (int32_t y = 0; y + CellSize <= size.height; ++y) {
      for (int32_t x = 0; x + CellSize <= size.width; ++x) {
        bool whole = true;
        for (const OpaquePixel& p : shape) {
          if (at(x + p.x, y + p.y) != p.colour) {
            whole = false;
            break;
          }
        }
        if (whole) {
          std::printf("cell %d at %d,%d\n", cell, x, y);
          ++found;
        }
      }
    }
  }
  XDestroyImage(image);
  XCloseDisplay(display);
  std::printf("%d whole on the screen\n", found);
  return found >= minimum ? 0 : 1;
}
