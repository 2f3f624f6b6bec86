// A large part of a frame brought to the screen in bands of whole rows, with the ending signal
// looked at before each band: converting and sending (X11) or enlarging into a buffer (Wayland)
// a whole 8K picture takes far longer than the few milliseconds a signal may wait, while one
// band takes well under one.
#pragma once

#include <cstdint>
#include <functional>

#include "PixelView.h"

namespace mirukiwa {

// The pixel bytes a band holds at most (a band is at least one row).
inline constexpr int64_t BandBytes = 512 * 1024;

// The rows of `area` per band when one of its rows costs `rowBytes`.
int32_t BandRows(int64_t rowBytes);

// Calls `band` on `area` (not empty) cut into bands of BandRows rows, top to bottom. Before
// each band it looks at the ending signal, and stops when one is pending: false then, with
// the rest of the area not done.
bool PresentInBands(Rect area, int64_t rowBytes, const std::function<void(Rect band)>& band);

}  // namespace mirukiwa
