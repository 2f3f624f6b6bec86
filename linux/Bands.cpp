// Bands of rows, cut short by an ending signal.
#include "Bands.h"

#include <algorithm>

#include "HackLoop.h"

namespace mirukiwa {

int32_t BandRows(int64_t rowBytes) {
  if (rowBytes <= 0) return INT32_MAX;
  return static_cast<int32_t>(std::clamp<int64_t>(BandBytes / rowBytes, 1, INT32_MAX));
}

bool PresentInBands(Rect area, int64_t rowBytes, const std::function<void(Rect band)>& band) {
  const int32_t rows = BandRows(rowBytes);
  for (int32_t top = area.top; top < area.bottom;) {
    if (EndingSignalPending()) return false;
    const int32_t bottom = area.bottom - top > rows ? top + rows : area.bottom;
    band({area.left, top, area.right, bottom});
    top = bottom;
  }
  return true;
}

}  // namespace mirukiwa
