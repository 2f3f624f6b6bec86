// Where the seat's keyboard is, as far as the saver's ending rules go, and the two rules it
// gives: the keyboard leaving the saver's surfaces for something else ends the saver once
// LeaveSettle has passed with no enter of its own (a move between its own surfaces is a leave
// and an enter, which may come in two reads of the connection);
// the keyboard reaching none of them for KeyboardGrace, on a seat that has a keyboard, ends it
// too, as the compositor has put the saver where nobody sees it or can reach it (an overview,
// another workspace, an output that went with the focus). An enter or leave that names a
// surface the client has destroyed (libwayland gives it as null) names one of its own.
#pragma once

#include <chrono>

#include "HackLoop.h"

namespace mirukiwa {

inline constexpr std::chrono::milliseconds KeyboardGrace{2000};
// How long after a leave an enter of its own makes the two a move between its surfaces. The
// compositor sends the two together; only the reads may part them.
inline constexpr std::chrono::milliseconds LeaveSettle{100};

class KeyboardFocus {
 public:
  // A wl_keyboard.enter on one of its surfaces: a live one, or one it has destroyed.
  void Entered(bool gone) { focus_ = gone ? Focus::OwnGone : Focus::Own; }
  // A wl_keyboard.leave, of a live surface or of one it has destroyed.
  void Left(bool gone) {
    focus_ = Focus::None;
    leftGone_ = gone;
  }
  // It destroyed the surface that had the focus (its output went): the focus stays on a gone
  // surface of its own until the compositor says where it went.
  void FocusedSurfaceDropped() {
    focus_ = Focus::OwnGone;
    hadKeyboard_ = false;
  }
  // The keyboard, or all the surfaces, are gone: a fresh start.
  void Reset() { *this = {}; }
  bool OnLiveSurface() const { return focus_ == Focus::Own; }

  // After each dispatch of the compositor's events, and at Deadline(): whether the keyboard left
  // one of its live surfaces LeaveSettle ago or more, with no enter of its own since. A move
  // between its own surfaces (a leave and an enter, in one dispatch or two) is not one; nor is a
  // leave that names a destroyed surface.
  bool LeftForOther(LoopClock::time_point now);
  // `waiting`: there is a keyboard on the seat and a surface has had a picture to show, so that
  // the keyboard should be on one of them. Whether it has been on none for KeyboardGrace.
  bool Overdue(LoopClock::time_point now, bool waiting);
  // When Overdue() or LeftForOther() will say so, or NoTick while neither waits.
  LoopClock::time_point Deadline() const;

 private:
  enum class Focus { None, Own, OwnGone };
  LoopClock::time_point UnseenDeadline() const;
  Focus focus_ = Focus::None;
  bool hadKeyboard_ = false;  // on a live surface after the last dispatch
  bool leftGone_ = false;     // the last leave named a destroyed surface
  LoopClock::time_point unfocusedSince_ = NoTick;
  LoopClock::time_point leftAt_ = NoTick;  // a leave of a live surface, no enter since
};

}  // namespace mirukiwa
