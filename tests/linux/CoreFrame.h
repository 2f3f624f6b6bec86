// What the tests of both Linux front ends compare a capture with: the core's own frame under the
// front ends' test seam (a fixed seed and clock), and a count of the pixels that differ. No
// display library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FrameStep.h"

namespace mirukiwa::test {

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
  uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The core's frame under the test seam: a flock of `count` seeded with `seed` in a field of
// the size, after `frames` frame steps at the seam's clock. `damages` gets each step's damage.
Picture CoreFrame(int32_t width, int32_t height, int32_t count, uint32_t seed, int32_t frames,
                  std::vector<FrameDamage>* damages = nullptr);

// How many pixels differ by more than `tolerance` in a channel; writes both pictures as PPM
// files named after `name` when any do, for a look at the difference.
int64_t Differences(const Picture& captured, const Picture& expected, int tolerance,
                    const std::string& name);

}  // namespace mirukiwa::test
