// The keyboard's focus and the two ending rules it gives.
#include "KeyboardFocus.h"

namespace mirukiwa {

bool KeyboardFocus::LeftForOther() {
  const bool left = hadKeyboard_ && focus_ == Focus::None && !leftGone_;
  hadKeyboard_ = focus_ == Focus::Own;
  leftGone_ = false;
  return left;
}

bool KeyboardFocus::Overdue(LoopClock::time_point now, bool waiting) {
  if (!waiting || focus_ == Focus::Own) {
    unfocusedSince_ = NoTick;
    return false;
  }
  if (unfocusedSince_ == NoTick) unfocusedSince_ = now;
  return now >= Deadline();
}

LoopClock::time_point KeyboardFocus::Deadline() const {
  return unfocusedSince_ == NoTick ? NoTick : unfocusedSince_ + KeyboardGrace;
}

}  // namespace mirukiwa
