// Checks a screenshot of one output (a binary PPM, as grim -t ppm writes it) against the core's
// frame under the client's test seam, pixel for pixel: a flock of COUNT seeded with SEED in a
// field of WIDTH x HEIGHT, after FRAMES frame steps, every field pixel a SCALE x SCALE block.
//
//   wayland_capture_check CAPTURE.ppm COUNT SEED FRAMES WIDTH HEIGHT SCALE
//
// Exits 0 when they match and the frame shows at least one sprite pixel, 1 otherwise (leaving
// CAPTURE-captured.ppm and CAPTURE-expected.ppm for a look, and saying how many colours the
// capture has that the frame has not, as a compositor's resampling makes), 2 for an unreadable
// capture.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "CoreFrame.h"
#include "ScaleNearest.h"

namespace {

using namespace mirukiwa;
using namespace mirukiwa::test;

bool ReadPpm(const std::string& path, Picture& picture) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maximum = 0;
  in >> magic >> picture.width >> picture.height >> maximum;
  in.get();
  if (!in || magic != "P6" || maximum != 255 || picture.width <= 0 || picture.height <= 0) {
    return false;
  }
  picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
  for (uint32_t& pixel : picture.pixels) {
    unsigned char rgb[3];
    if (!in.read(reinterpret_cast<char*>(rgb), 3)) return false;
    pixel = Rgb(rgb[0], rgb[1], rgb[2]);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "usage: %s CAPTURE.ppm COUNT SEED FRAMES WIDTH HEIGHT SCALE\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const int32_t count = std::atoi(argv[2]);
  const auto seed = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  const int32_t frames = std::atoi(argv[4]);
  const int32_t width = std::atoi(argv[5]);
  const int32_t height = std::atoi(argv[6]);
  const int32_t scale = std::atoi(argv[7]);
  Picture captured;
  if (!ReadPpm(path, captured)) {
    std::fprintf(stderr, "%s: not a readable PPM capture\n", path.c_str());
    return 2;
  }
  const Picture frame = CoreFrame(width, height, count, seed, frames);
  Picture expected{width * scale, height * scale,
                   std::vector<uint32_t>(size_t(width * scale) * size_t(height * scale))};
  ScaleNearest(ConstPixelView(frame.pixels.data(), width, height, width),
               {expected.pixels.data(), expected.width, expected.height, expected.width}, scale);
  const uint32_t background = frame.pixels.front();
  bool sprites = false;
  for (const uint32_t pixel : frame.pixels) sprites = sprites || pixel != background;
  const std::string name = path.substr(0, path.rfind('.'));
  const int64_t differing = Differences(captured, expected, 0, name);
  if (differing != 0) {
    const std::set<uint32_t> colours(frame.pixels.begin(), frame.pixels.end());
    std::set<uint32_t> foreign;
    for (const uint32_t pixel : captured.pixels) {
      if (!colours.count(pixel)) foreign.insert(pixel);
    }
    std::fprintf(stderr,
                 "%s: %dx%d, %lld pixels differ from the core's %dx%d frame at scale %d; %zu "
                 "colours that are not among the frame's %zu\n",
                 path.c_str(), captured.width, captured.height, static_cast<long long>(differing),
                 width, height, scale, foreign.size(), colours.size());
    return 1;
  }
  if (!sprites) {
    std::fprintf(stderr, "%s: the frame shows no sprite; choose another seed\n", path.c_str());
    return 1;
  }
  std::printf("%s: the core's %dx%d frame %d, pixel for pixel at scale %d\n", path.c_str(), width,
              height, frames, scale);
  return 0;
}
