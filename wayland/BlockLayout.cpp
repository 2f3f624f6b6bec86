// The block rule of a surface's buffer.
#include "BlockLayout.h"

#include <algorithm>
#include <cstdint>

namespace mirukiwa {

int32_t BlockOf(int32_t scale120) {
  return std::max<int32_t>((scale120 + ScaleDenominator / 2) / ScaleDenominator, 1);
}

int32_t PhysicalLength(int32_t logical, int32_t scale120) {
  const int64_t scaled = int64_t{logical} * scale120;
  return static_cast<int32_t>((scaled + ScaleDenominator / 2) / ScaleDenominator);
}

namespace {

// Past the 32-bit range a buffer is refused as too large, rather than wrapped round to a size
// that might pass.
int32_t Times(int32_t length, int32_t factor) {
  return static_cast<int32_t>(std::min<int64_t>(int64_t{length} * factor, INT32_MAX));
}

}  // namespace

BlockLayout WholeScaleLayout(int32_t logicalWidth, int32_t logicalHeight, int32_t scale) {
  scale = std::max(scale, 1);
  return {Times(logicalWidth, scale), Times(logicalHeight, scale), scale, logicalWidth,
          logicalHeight};
}

BlockLayout FractionalLayout(int32_t physicalWidth, int32_t physicalHeight, int32_t scale120) {
  const int32_t block = BlockOf(scale120);
  return {physicalWidth, physicalHeight, block, std::max(physicalWidth / block, 1),
          std::max(physicalHeight / block, 1)};
}

}  // namespace mirukiwa
