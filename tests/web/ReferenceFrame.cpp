// The native core's frame that the web page's tests compare the canvas with: frame N of a flock
// under the front ends' test seam, written as a binary PPM file, and the last frame step's
// damage on stdout ("whole", or one "left top right bottom" line per rectangle), so that a test
// can count what the page should have put.
//
//   web_reference_frame WIDTH HEIGHT COUNT SEED FRAMES OUT.ppm
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "CoreFrame.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: web_reference_frame WIDTH HEIGHT COUNT SEED FRAMES OUT.ppm\n");
    return 2;
  }
  const auto number = [&](int at) {
    return static_cast<int32_t>(std::strtol(argv[at], nullptr, 0));
  };
  std::vector<mirukiwa::FrameDamage> damages;
  const mirukiwa::test::Picture picture = mirukiwa::test::CoreFrame(
      number(1), number(2), number(3), static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 0)),
      number(5), &damages);
  std::ofstream out(argv[6], std::ios::binary);
  out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
  for (const uint32_t p : picture.pixels) {
    const char rgb[3] = {char(p >> 16 & 0xFF), char(p >> 8 & 0xFF), char(p & 0xFF)};
    out.write(rgb, 3);
  }
  if (!out) return 1;
  if (damages.empty()) return 0;
  const mirukiwa::FrameDamage& last = damages.back();
  if (last.whole) {
    std::printf("whole\n");
  } else {
    for (int32_t k = 0; k < last.count; ++k) {
      const mirukiwa::Rect& r = last.rects[static_cast<size_t>(k)];
      std::printf("%d %d %d %d\n", r.left, r.top, r.right, r.bottom);
    }
  }
  return 0;
}
