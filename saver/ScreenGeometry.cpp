// The screen geometry of the full-screen saver.
#include "ScreenGeometry.h"

#include <algorithm>

namespace mirukiwa {

std::optional<Rect> SpanningRect(const std::vector<Rect>& monitors) {
  std::optional<Rect> span;
  for (const Rect& monitor : monitors) {
    if (IsEmpty(monitor)) continue;
    if (!span) {
      span = monitor;
      continue;
    }
    span->left = std::min(span->left, monitor.left);
    span->top = std::min(span->top, monitor.top);
    span->right = std::max(span->right, monitor.right);
    span->bottom = std::max(span->bottom, monitor.bottom);
  }
  if (!span) return std::nullopt;
  for (const Rect& monitor : monitors) {
    if (monitor == *span) return std::nullopt;
  }
  return span;
}

int32_t IntegerScale(uint32_t dpi) {
  const uint32_t scale = (dpi + 48) / 96;
  return scale < 1 ? 1 : static_cast<int32_t>(scale);
}

int32_t FieldExtent(int32_t client, int32_t scale) {
  if (client <= 0) return 0;
  const int32_t by = std::max(scale, 1);
  // Rounded up without adding first, which could overflow at the end of the range.
  return client / by + (client % by != 0);
}

}  // namespace mirukiwa
