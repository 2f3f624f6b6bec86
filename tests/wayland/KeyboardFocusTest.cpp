// The keyboard's focus and its ending rules, from the events as the compositor sends them:
// which sequences mean the keyboard left the saver for something else, and when a keyboard
// that reaches none of its live surfaces is overdue.
#include <gtest/gtest.h>

#include <string>

#include "KeyboardFocus.h"

namespace mirukiwa {
namespace {

// One letter per event: E / e an enter of a live / destroyed surface, L / l a leave of one,
// D the focused surface destroyed by the client, | the end of a dispatch (or the loop's check
// at the deadline), - a few milliseconds, ~ LeaveSettle passing. Says whether any dispatch
// found the keyboard gone to something else.
bool LeftForOther(const std::string& events) {
  KeyboardFocus focus;
  LoopClock::time_point now = LoopClock::time_point() + std::chrono::hours(1);
  bool left = false;
  for (const char event : events) {
    switch (event) {
      case 'E': focus.Entered(false); break;
      case 'e': focus.Entered(true); break;
      case 'L': focus.Left(false); break;
      case 'l': focus.Left(true); break;
      case 'D': focus.FocusedSurfaceDropped(); break;
      case '|': left = focus.LeftForOther(now) || left; break;
      case '-': now += std::chrono::milliseconds(3); break;
      case '~': now += LeaveSettle; break;
      default: ADD_FAILURE() << "no event " << event;
    }
  }
  return left;
}

struct LeaveCase {
  const char* events;
  bool left;
};

TEST(KeyboardFocus, OnlyALeaveOfALiveSurfaceWithNoEnterAfterItIsTakenBySomethingElse) {
  const LeaveCase cases[] = {
      {"E|L|~|", true},       // another client, a locker, another workspace took it
      {"E|L|-|", false},      // not yet: an enter of its own may still come
      {"E|L|~|E|", true},     // the enter came too late
      {"E|LE|~|", false},     // from one of its surfaces to another
      {"E|L|-E|~|", false},   // the same, its leave and enter in two reads
      {"E|L|-e|~|", false},   // the same, to one it has just destroyed
      {"E|Le|~|", false},     // to one it has just destroyed (an output in a storm)
      {"E|l|~|", false},      // leaving one it destroyed: where it goes is for the deadline
      {"E|D|l|E|~|", false},  // its output went, and the keyboard came to another of its own
      {"E|D|L|~|", false},    // nothing live had it after the output went
      {"E|LE|L|~|", true},    // moved, then taken
      {"E|L|-E|L|~|", true},  // the same, in more reads
      {"e|L|~|", false},      // it was on a destroyed one
      {"L|~|", false},        // never had it
      {"E|~|", false},
  };
  for (const LeaveCase& c : cases) EXPECT_EQ(LeftForOther(c.events), c.left) << c.events;
}

using std::chrono::milliseconds;
const LoopClock::time_point t0 = LoopClock::time_point() + std::chrono::hours(1);

TEST(KeyboardFocus, AKeyboardThatNeverComesIsOverdueAfterTheGrace) {
  KeyboardFocus focus;
  EXPECT_FALSE(focus.Overdue(t0, true));
  EXPECT_EQ(focus.Deadline(), t0 + KeyboardGrace);
  EXPECT_FALSE(focus.Overdue(t0 + KeyboardGrace - milliseconds(1), true));
  EXPECT_TRUE(focus.Overdue(t0 + KeyboardGrace, true));
}

TEST(KeyboardFocus, OneThatComesInTimeIsNever) {
  KeyboardFocus focus;
  EXPECT_FALSE(focus.Overdue(t0, true));
  focus.Entered(false);
  EXPECT_FALSE(focus.Overdue(t0 + milliseconds(1500), true));
  EXPECT_FALSE(focus.Overdue(t0 + std::chrono::hours(1), true));
  EXPECT_EQ(focus.Deadline(), NoTick);
}

TEST(KeyboardFocus, OnADestroyedSurfaceItMustReachALiveOneInTime) {
  // Entered on a surface it destroyed, then nothing: keys reach none of its surfaces.
  KeyboardFocus stuck;
  stuck.Entered(true);
  EXPECT_FALSE(stuck.Overdue(t0, true));
  EXPECT_TRUE(stuck.Overdue(t0 + KeyboardGrace, true));
  // The output with the focus went; the grace counts from then, and a live enter ends it.
  KeyboardFocus moved;
  moved.Entered(false);
  EXPECT_FALSE(moved.Overdue(t0, true));
  moved.FocusedSurfaceDropped();
  EXPECT_FALSE(moved.Overdue(t0 + std::chrono::seconds(10), true));
  EXPECT_EQ(moved.Deadline(), t0 + std::chrono::seconds(10) + KeyboardGrace);
  moved.Left(true);
  moved.Entered(false);
  EXPECT_FALSE(moved.Overdue(t0 + std::chrono::seconds(30), true));
}

// The loop wakes for the leave's settling, without an event to wake it; the unseen rule keeps
// its own deadline.
TEST(KeyboardFocus, ALeaveIsDueAfterTheSettleAndIsNoUnseenEnd) {
  KeyboardFocus focus;
  focus.Entered(false);
  EXPECT_FALSE(focus.LeftForOther(t0));
  EXPECT_FALSE(focus.Overdue(t0, true));
  focus.Left(false);
  EXPECT_FALSE(focus.LeftForOther(t0));
  EXPECT_FALSE(focus.Overdue(t0, true));
  EXPECT_EQ(focus.Deadline(), t0 + LeaveSettle);
  EXPECT_FALSE(focus.Overdue(t0 + LeaveSettle, true));
  EXPECT_TRUE(focus.LeftForOther(t0 + LeaveSettle));
}

TEST(KeyboardFocus, WithoutAKeyboardNothingIsOverdueAndTheGraceStartsWithOne) {
  KeyboardFocus focus;
  EXPECT_FALSE(focus.Overdue(t0, false));
  EXPECT_FALSE(focus.Overdue(t0 + std::chrono::hours(1), false));
  EXPECT_EQ(focus.Deadline(), NoTick);
  const auto plugged = t0 + std::chrono::hours(2);
  EXPECT_FALSE(focus.Overdue(plugged, true));
  EXPECT_FALSE(focus.Overdue(plugged + KeyboardGrace - milliseconds(1), true));
  EXPECT_TRUE(focus.Overdue(plugged + KeyboardGrace, true));
}

}  // namespace
}  // namespace mirukiwa
