// The keyboard's focus and the two ending rules it gives.
#include "KeyboardFocus.h"

#include <algorithm>

namespace mirukiwa {

bool KeyboardFocus::LeftForOther(LoopClock::time_point now) {
  if (hadKeyboard_ && focus_ == Focus::None && !leftGone_) leftAt_ = now;
  // An enter of its own, in this dispatch or a later one: the leave was a move.
  if (focus_ != Focus::None) leftAt_ = NoTick;
  hadKeyboard_ = focus_ == Focus::Own;
  leftGone_ = false;
  return leftAt_ != NoTick && now - leftAt_ >= LeaveSettle;
}

bool KeyboardFocus::Overdue(LoopClock::time_point now, bool waiting) {
  if (!waiting || focus_ == Focus::Own) {
    unfocusedSince_ = NoTick;
    return false;
  }
  if (unfocusedSince_ == NoTick) unfocusedSince_ = now;
  return now >= UnseenDeadline();
}

LoopClock::time_point KeyboardFocus::UnseenDeadline() const {
  return unfocusedSince_ == NoTick ? NoTick : unfocusedSince_ + KeyboardGrace;
}

LoopClock::time_point KeyboardFocus::Deadline() const {
  return leftAt_ == NoTick ? UnseenDeadline() : std::min(UnseenDeadline(), leftAt_ + LeaveSettle);
}

}  // namespace mirukiwa
