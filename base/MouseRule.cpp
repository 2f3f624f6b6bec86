// The mouse rule of the full-screen saver.
#include "MouseRule.h"

namespace mirukiwa {

bool MouseMovedAway(MousePoint& origin, MousePoint at) {
  if (origin == NoMouseOrigin) {
    origin = at;
    return false;
  }
  return at != origin;
}

}  // namespace mirukiwa
