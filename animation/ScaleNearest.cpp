// Nearest-neighbour enlargement: plain row loops, the first row of each block widened and the
// others copied from it.
#include "ScaleNearest.h"

#include <algorithm>
#include <cstddef>

namespace mirukiwa {

void ScaleNearest(ConstPixelView source, PixelView destination, int32_t factor, uint32_t set) {
  if (factor < 1) return;
  const auto width =
      static_cast<int32_t>(std::min<int64_t>(destination.width, int64_t{source.width} * factor));
  const auto height =
      static_cast<int32_t>(std::min<int64_t>(destination.height, int64_t{source.height} * factor));
  if (width <= 0 || height <= 0) return;
  for (int32_t y = 0; y < height; y += factor) {
    const uint32_t* in = source.Row(y / factor);
    uint32_t* out = destination.Row(y);
    if (factor == 2) {
      // The common case (a 200 % screen) gets a loop the compiler vectorises.
      const int32_t pairs = width / 2;
      for (int32_t x = 0; x < pairs; ++x) out[2 * x] = out[2 * x + 1] = in[x] | set;
      if (width % 2) out[width - 1] = in[pairs] | set;
    } else {
      for (int32_t x = 0, from = 0; x < width; x += factor, ++from) {
        std::fill_n(out + x, std::min(factor, width - x), in[from] | set);
      }
    }
    // The other rows of the block are copies of the first.
    for (int32_t r = 1; r < factor && y + r < height; ++r) {
      std::copy_n(out, width, destination.Row(y + r));
    }
  }
}

}  // namespace mirukiwa
