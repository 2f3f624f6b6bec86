// When a mouse movement ends the saver: the first position seen is only remembered, and any
// later position that differs from it in either coordinate ends it; there is no distance
// threshold. The Windows saver window and the Wayland client both follow it. Portable.
#pragma once

#include <cstdint>

namespace mirukiwa {

struct MousePoint {
  int32_t x = -1;
  int32_t y = -1;
  friend constexpr bool operator==(const MousePoint&, const MousePoint&) = default;
};

// (-1, -1): no position seen yet.
inline constexpr MousePoint NoMouseOrigin{};

// Records `at` as the origin when there is none yet (and says false); otherwise says whether
// `at` lies away from the origin. The origin is set once and never updated.
bool MouseMovedAway(MousePoint& origin, MousePoint at);

}  // namespace mirukiwa
