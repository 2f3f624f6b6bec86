// The core's frame under the test seam, and the comparison of pictures.
#include "CoreFrame.h"

#include <cstdlib>
#include <fstream>

#include "FrameTime.h"

namespace mirukiwa::test {

// Steps a seeded flock through its frames in memory and returns the last picture, which
// Differences can then compare with a capture pixel by pixel. The steps share one flock, cache,
// random source and pixel buffer, so each builds on the one before. Differences passes both
// pictures to WritePpm only when it has counted a differing pixel.
Picture CoreFrame(int32_t width, int32_t height, int32_t count, uint32_t seed, int32_t frames,
                  std::vector<FrameDamage>* damages) {
  Picture picture{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), 0)};
  const PixelView view{picture.pixels.data(), width, height, width};
  Flock flock;
  flock.UfoCount = count;
  flock.FieldWidth = width;
  flock.FieldHeight = height;
  RandomSource random(seed);
  SeedFlock(flock, random);
  FrameCache cache;
  // Frames count from 1; with `frames` at 0 or below the picture stays all zero.
  for (int32_t frame = 1; frame <= frames; ++frame) {
    const uint32_t now = TestSeamClock(seed, frame);
    const FrameDamage damage = StepFrame(flock, cache, view, random, [now] { return now; });
    if (damages) damages->push_back(damage);
  }
  return picture;
}

namespace {

void WritePpm(const Picture& picture, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
  for (uint32_t p : picture.pixels) {
    // Shifts bind tighter than the mask: 0x00123456 gives the bytes 0x12, 0x34, 0x56.
    const char rgb[3] = {char(p >> 16 & 0xFF), char(p >> 8 & 0xFF), char(p & 0xFF)};
    out.write(rgb, 3);
  }
}

}  // namespace

int64_t Differences(const Picture& captured, const Picture& expected, int tolerance,
                    const std::string& name) {
  // Must come before the loop, which indexes both pictures by the captured one's size. No files
  // are written here.
  if (captured.width != expected.width || captured.height != expected.height) {
    return int64_t{expected.width} * expected.height;
  }
  int64_t differing = 0;
  for (size_t i = 0; i < captured.pixels.size(); ++i) {
    for (int shift : {16, 8, 0}) {
      const int a = static_cast<int>(captured.pixels[i] >> shift & 0xFF);
      const int b = static_cast<int>(expected.pixels[i] >> shift & 0xFF);
      // With a tolerance of 2, 100 against 102 passes and 100 against 103 counts.
      if (std::abs(a - b) > tolerance) {
        ++differing;
        break;
      }
    }
  }
  if (differing > 0) {
    WritePpm(captured, name + "-captured.ppm");
    WritePpm(expected, name + "-expected.ppm");
  }
  return differing;
}

}  // namespace mirukiwa::test
